// The browser side of the web backend: the page's clock target, giving the page its turn,
// painting the canvas and telling the page that the program has ended. Linked into every
// program with --js-library.
//
// The page drives a module through these fields of the module object:
//   retraceTarget      how far emulated time may go, in dot-clock ticks (Infinity: no limit)
//   retraceWake()      set while the program waits at its target; the page calls it after
//                      moving the target (in requestAnimationFrame, so that the paint that
//                      follows lands in that display refresh)
//   retraceHidden      true: composed frames are not painted (a seek replaying toward its
//                      moment); the newest waits, and is painted at the next wait once false
//   onRetraceFrame(line)  each painted frame's frame-log line
//   onRetraceWaiting()    the program has reached the target and waits
mergeInto(LibraryManager.library, {
  retrace_page_target: function() {
    var target = Module['retraceTarget'];
    return typeof target === 'number' ? target : Infinity;
  },

  // Waits until the page calls Module.retraceWake().
  retrace_wait_for_page__deps: ['$Asyncify', '$callUserCallback'],
  retrace_wait_for_page: function() {
    Asyncify.handleSleep(function(wakeUp) {
      Module['retraceWake'] = function() {
        Module['retraceWake'] = null;
        callUserCallback(wakeUp);
      };
      if (Module['onRetraceWaiting']) Module['onRetraceWaiting']();
    });
  },

  // Lets the browser paint, deliver input and run its timers, and resumes right after. A
  // message to ourselves comes back at once, where a chain of zero-delay timeouts would be
  // held back to 4 ms each.
  retrace_yield_to_browser__deps: ['$Asyncify', '$callUserCallback'],
  retrace_yield_to_browser: function() {
    Asyncify.handleSleep(function(wakeUp) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() {
        channel.port1.close();
        callUserCallback(wakeUp);
      };
      channel.port2.postMessage(null);
    });
  },

  // Puts a 320 x 240 RGBA picture at `rgba` onto the page's canvas (Module.canvas) and tells
  // the page which frame it is (its frame-log line). Returns 0 when the page hides frames:
  // the frame stays pending until it can be shown.
  retrace_draw_frame: function(rgba, line) {
    if (Module['retraceHidden']) return 0;
    var canvas = Module['canvas'];
    if (canvas) {
      if (!Module.retraceContext) Module.retraceContext = canvas.getContext('2d', {alpha: false});
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 240 * 4);
      Module.retraceContext.putImageData(new ImageData(pixels, 320, 240), 0, 0);
    }
    if (Module['onRetraceFrame']) Module['onRetraceFrame'](UTF8ToString(line));
    return 1;
  },

  // The end of the program with its exit status. The program's return from main is not
  // visible to the page once it has slept, so the host reports it here.
  retrace_report_exit: function(status) {
    if (Module['onProgramExit']) Module['onProgramExit'](status);
  },
});
