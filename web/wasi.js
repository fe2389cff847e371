// The system the WebAssembly module sees in the page: the WASI functions (preview 1) that it
// imports, over a file system in memory. One folder, the module's current directory, holds
// what the match writes (Pitchcraft.log, replay.jsonl, report.json); standard output goes to
// a callback, standard error is kept for the message of a failure. Node runs the same module
// with its own WASI and a real folder.
"use strict";
const PitchcraftWasi = (() => {
  const E = { SUCCESS: 0, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44, NOSYS: 52, NOTDIR: 54 };
  const OFLAGS = { CREAT: 1, DIRECTORY: 2, EXCL: 4, TRUNC: 8 };
  const FDFLAG_APPEND = 1;
  const FILETYPE = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };
  const ALL_RIGHTS = 0xffffffffffffffffn;
  const PREOPEN = 3;  // the module's current directory, "."

  // proc_exit: the module ended itself (abort after a failure).
  class Exit extends Error {
    constructor(code) { super(`the module exited with code ${code}`); this.code = code; }
  }

  // A file's bytes, grown in steps so that appending stays cheap.
  class MemoryFile {
    constructor() { this.bytes = new Uint8Array(4096); this.size = 0; }
    write(at, data) {
      const end = at + data.length;
      if (end > this.bytes.length) {
        const grown = new Uint8Array(Math.max(end, this.bytes.length * 2));
        grown.set(this.bytes.subarray(0, this.size));
        this.bytes = grown;
      }
      if (at > this.size) this.bytes.fill(0, this.size, at);
      this.bytes.set(data, at);
      this.size = Math.max(this.size, end);
    }
    read(at, length) { return this.bytes.subarray(Math.min(at, this.size), Math.min(at + length, this.size)); }
    contents() { return this.bytes.slice(0, this.size); }
  }

  // options: stdout(text), called with every write to standard output.
  function create(options = {}) {
    const files = new Map();  // name -> MemoryFile
    const open = new Map();   // fd -> { file, position, append }
    let nextFd = PREOPEN + 1;
    let memory = null;
    let stderr = "";
    const decoder = new TextDecoder();
    const view = () => new DataView(memory.buffer);
    const bytes = (ptr, len) => new Uint8Array(memory.buffer, ptr, len);

    // The buffers of an iovec array: (pointer, length) pairs of 32-bit words.
    function buffers(iovs, count) {
      const v = view(), list = [];
      for (let i = 0; i < count; ++i) list.push(bytes(v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)));
      return list;
    }

    const imports = {
      environ_get: () => E.SUCCESS,
      environ_sizes_get(countPtr, sizePtr) {
        view().setUint32(countPtr, 0, true);
        view().setUint32(sizePtr, 0, true);
        return E.SUCCESS;
      },
      clock_time_get(id, precision, timePtr) {
        const ns = id === 0 ? BigInt(Date.now()) * 1000000n : BigInt(Math.round(performance.now() * 1e6));
        view().setBigUint64(timePtr, ns, true);
        return E.SUCCESS;
      },
      fd_prestat_get(fd, ptr) {
        if (fd !== PREOPEN) return E.BADF;
        view().setUint8(ptr, 0);  // a directory
        view().setUint32(ptr + 4, 1, true);  // the length of its name, "."
        return E.SUCCESS;
      },
      fd_prestat_dir_name(fd, ptr, len) {
        if (fd !== PREOPEN) return E.BADF;
        if (len >= 1) bytes(ptr, 1)[0] = 0x2e;
        return E.SUCCESS;
      },
      fd_fdstat_get(fd, ptr) {
        const type = fd <= 2 ? FILETYPE.CHARACTER_DEVICE : fd === PREOPEN ? FILETYPE.DIRECTORY : open.has(fd) ? FILETYPE.REGULAR_FILE : 0;
        if (!type) return E.BADF;
        const v = view();
        v.setUint8(ptr, type);
        v.setUint16(ptr + 2, open.has(fd) && open.get(fd).append ? FDFLAG_APPEND : 0, true);
        v.setBigUint64(ptr + 8, ALL_RIGHTS, true);
        v.setBigUint64(ptr + 16, ALL_RIGHTS, true);
        return E.SUCCESS;
      },
      fd_fdstat_set_flags: (fd) => (fd <= PREOPEN || open.has(fd) ? E.SUCCESS : E.BADF),
      path_open(dirFd, dirFlags, pathPtr, pathLen, oflags, rightsBase, rightsInheriting, fdflags, fdPtr) {
        if (dirFd !== PREOPEN) return E.BADF;
        const name = decoder.decode(bytes(pathPtr, pathLen)).replace(/^(\.\/)+/, "");
        if (name === "" || name === ".") return E.ISDIR;
        if (name.includes("/")) return E.NOENT;  // one folder, no others
        if (oflags & OFLAGS.DIRECTORY) return E.NOTDIR;
        let file = files.get(name);
        if (file && oflags & OFLAGS.EXCL && oflags & OFLAGS.CREAT) return E.EXIST;
        if (!file) {
          if (!(oflags & OFLAGS.CREAT)) return E.NOENT;
          file = new MemoryFile();
          files.set(name, file);
        }
        if (oflags & OFLAGS.TRUNC) file.size = 0;
        const fd = nextFd++;
        open.set(fd, { file, position: 0, append: (fdflags & FDFLAG_APPEND) !== 0 });
        view().setUint32(fdPtr, fd, true);
        return E.SUCCESS;
      },
      fd_write(fd, iovs, count, writtenPtr) {
        let written = 0;
        for (const data of buffers(iovs, count)) {
          if (fd === 1 || fd === 2) {
            const text = decoder.decode(data);
            if (fd === 2) stderr += text;
            else if (options.stdout) options.stdout(text);
          } else {
            const o = open.get(fd);
            if (!o) return E.BADF;
            if (o.append) o.position = o.file.size;
            o.file.write(o.position, data);
            o.position += data.length;
          }
          written += data.length;
        }
        view().setUint32(writtenPtr, written, true);
        return E.SUCCESS;
      },
      fd_read(fd, iovs, count, readPtr) {
        let read = 0;
        if (fd !== 0) {
          const o = open.get(fd);
          if (!o) return E.BADF;
          for (const target of buffers(iovs, count)) {
            const data = o.file.read(o.position, target.length);
            target.set(data);
            o.position += data.length;
            read += data.length;
            if (data.length < target.length) break;
          }
        }
        view().setUint32(readPtr, read, true);
        return E.SUCCESS;
      },
      fd_seek(fd, offset, whence, positionPtr) {
        const o = open.get(fd);
        if (!o) return E.BADF;
        const base = whence === 0 ? 0 : whence === 1 ? o.position : whence === 2 ? o.file.size : NaN;
        const position = base + Number(offset);
        if (!(position >= 0)) return E.INVAL;
        o.position = position;
        view().setBigUint64(positionPtr, BigInt(position), true);
        return E.SUCCESS;
      },
      fd_close(fd) {
        if (!open.delete(fd) && fd > PREOPEN) return E.BADF;
        return E.SUCCESS;
      },
      poll_oneoff: () => E.NOSYS,  // only a sleep would poll, and nothing sleeps in one thread
      proc_exit(code) { throw new Exit(code); },
    };

    return {
      imports: { wasi_snapshot_preview1: imports },
      // The instance whose memory the functions work on, and its _initialize.
      initialize(instance) {
        memory = instance.exports.memory;
        instance.exports._initialize();
      },
      file(name) { const f = files.get(name); return f ? f.contents() : null; },
      get stderr() { return stderr; },
    };
  }

  return { create, Exit };
})();
if (typeof module !== "undefined") module.exports = PitchcraftWasi;  // node's tests load it too
