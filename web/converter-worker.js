// Runs retrace-data once, away from the page's thread, so that the show plays on while a
// large model is simplified or a large picture decoded and reduced. The page sends the tool's
// compiled code, its arguments, the files to put in its folder and a picture to decode; the
// worker answers with the exit status, what the tool printed and the file it made (in the same
// folder). The page names the scripts it loads (pam.js and retrace-data.js, by their names
// in the built site).
'use strict';

self.onmessage = async ({data: {scripts, wasm, args, files, output, picture}}) => {
  const out = [];
  const err = [];
  try {
    if (!self.RetraceData) importScripts(...scripts);
    if (picture) {
      const pam = await self.RetracePam.decodePicture(picture.blob);
      if (!pam) {
        self.postMessage({status: 1, out, err, bytes: null, undecodable: true});
        return;
      }
      files = [...files, {name: picture.name, bytes: pam}];
    }
    const module = await self.RetraceData({
      noInitialRun: true,
      print: (line) => out.push(line),
      printErr: (line) => err.push(line),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
        return {};
      },
    });
    module.FS.mkdir('/in');
    for (const file of files) module.FS.writeFile(`/in/${file.name}`, file.bytes);
    module.FS.chdir('/in');
    let status;
    try {
      status = module.callMain(args);
    } catch (error) {
      if (error && error.name === 'ExitStatus') status = error.status;
      else throw error;
    }
    let bytes = null;
    if (status === 0 && output) {
      try {
        // The tool gives its files the mode of the process's umask, which has none here.
        module.FS.chmod(`/in/${output}`, 0o644);
        bytes = module.FS.readFile(`/in/${output}`);
      } catch {
        status = 1;
        err.push(`retrace-data wrote no ${output}`);
      }
    }
    self.postMessage({status, out, err, bytes}, bytes ? [bytes.buffer] : []);
  } catch (error) {
    self.postMessage({status: 1, out, err: [...err, `The converter stopped: ${error?.message ?? error}`], bytes: null});
  }
};
