// The browser side of the web backend: giving the page its turn, painting the canvas and
// telling the page that the program has ended. Linked into every program with --js-library.
mergeInto(LibraryManager.library, {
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

  // Puts a 320 x 240 RGBA picture at `rgba` onto the page's canvas (Module.canvas).
  retrace_draw_frame: function(rgba) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (!Module.retraceContext) Module.retraceContext = canvas.getContext('2d', {alpha: false});
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 240 * 4);
    Module.retraceContext.putImageData(new ImageData(pixels, 320, 240), 0, 0);
  },

  // The end of the program with its exit status. The program's return from main is not
  // visible to the page once it has slept, so the host reports it here.
  retrace_report_exit: function(status) {
    if (Module['onProgramExit']) Module['onProgramExit'](status);
  },
});
