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
//   retraceSnapshot()     while it waits (once the wait has begun): the program's whole state,
//                         to resume from later in an instance of the same program
//   retraceRestore(s)     while an instance waits: becomes the program of snapshot `s`,
//                         which goes on from there when woken
mergeInto(LibraryManager.library, {
  // A snapshot holds the memory's pages that are not all zero (a program uses a few hundred
  // KB of its 16 MB), the stack pointer, where the wait's saved call stack lies, and the
  // files the program has open (the frame log it writes), with their contents and positions.
  // Only the memory below the heap's end (sbrk) can hold anything but zeros: the stack and
  // the static data lie below the heap, and the heap never gives memory back. Neither a
  // snapshot nor a restore touches the rest, which the system has not even mapped.
  $retraceUsedWords__deps: ['sbrk'],
  $retraceUsedWords: function() {
    var kPageBytes = 4096;
    var end = Math.ceil(_sbrk(0) / kPageBytes) * kPageBytes;
    Module['retraceUsedEnd'] = Math.max(Module['retraceUsedEnd'] || 0, end);
    return new Uint32Array(HEAPU8.buffer, 0, Math.min(HEAPU8.length, Module['retraceUsedEnd']) / 4);
  },

  $retraceSnapshot__deps: ['$Asyncify', '$FS', '$retraceUsedWords'],
  $retraceSnapshot: function() {
    var words = retraceUsedWords();
    var kPageWords = 1024;
    var pages = [];
    for (var start = 0; start < words.length; start += kPageWords) {
      for (var i = start; i < start + kPageWords; ++i) {
        if (words[i] !== 0) {
          pages.push(start / kPageWords);
          break;
        }
      }
    }
    var data = new Uint32Array(pages.length * kPageWords);
    for (var k = 0; k < pages.length; ++k) {
      data.set(words.subarray(pages[k] * kPageWords, (pages[k] + 1) * kPageWords), k * kPageWords);
    }
    var files = [];
    for (var fd = 3; fd < FS.streams.length; ++fd) {
      var stream = FS.streams[fd];
      if (!stream || !FS.isFile(stream.node.mode)) continue;
      var node = stream.node;
      files.push({fd: fd, path: FS.getPath(node), flags: stream.flags, position: stream.position,
                  contents: node.contents ? Uint8Array.from(node.contents.subarray(0, node.usedBytes)) : new Uint8Array(0)});
    }
    return {size: HEAPU8.length, pages: Int32Array.from(pages), data: data, stack: stackSave(),
            asyncData: Asyncify.currData, files: files};
  },

  // Any instance of the same program and data can become a snapshot's program while it
  // waits: its memory, stack and open files are all replaced.
  $retraceRestore__deps: ['$Asyncify', '$FS', '$retraceUsedWords'],
  $retraceRestore: function(snapshot) {
    if (HEAPU8.length < snapshot.size) {
      wasmMemory.grow((snapshot.size - HEAPU8.length) / 65536);
      updateGlobalBufferAndViews(wasmMemory.buffer);
    }
    var kPageWords = 1024;
    retraceUsedWords().fill(0);
    var words = new Uint32Array(HEAPU8.buffer);
    for (var k = 0; k < snapshot.pages.length; ++k) {
      words.set(snapshot.data.subarray(k * kPageWords, (k + 1) * kPageWords), snapshot.pages[k] * kPageWords);
    }
    var last = snapshot.pages.length ? snapshot.pages[snapshot.pages.length - 1] + 1 : 0;
    Module['retraceUsedEnd'] = Math.max(Module['retraceUsedEnd'] || 0, last * kPageWords * 4);
    stackRestore(snapshot.stack);
    Asyncify.currData = snapshot.asyncData;
    // This instance's own files give way to the snapshot's, at the same descriptors.
    var keep = snapshot.files.map(function(file) { return file.path; });
    for (var fd = 3; fd < FS.streams.length; ++fd) {
      var stream = FS.streams[fd];
      if (!stream || !FS.isFile(stream.node.mode)) continue;
      var path = FS.getPath(stream.node);
      FS.close(stream);
      if (keep.indexOf(path) < 0) FS.unlink(path);
    }
    snapshot.files.forEach(function(file) {
      FS.writeFile(file.path, file.contents);
      var node = FS.lookupPath(file.path).node;
      FS.createStream({node: node, path: file.path, flags: file.flags, seekable: true, position: file.position,
                       stream_ops: node.stream_ops, ungotten: [], error: false}, file.fd, file.fd);
    });
  },

  retrace_page_target: function() {
    var target = Module['retraceTarget'];
    return typeof target === 'number' ? target : Infinity;
  },

  // Waits until the page calls Module.retraceWake().
  retrace_wait_for_page__deps: ['$Asyncify', '$callUserCallback', '$retraceSnapshot', '$retraceRestore'],
  retrace_wait_for_page: function() {
    Module['retraceSnapshot'] = retraceSnapshot;
    Module['retraceRestore'] = retraceRestore;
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
