// The functions that the page's C++ calls in its worker.
mergeInto(LibraryManager.library, {
  // The members read so far, and the archive's count. The worker mounts the dropped files with
  // WORKERFS, which comes along with this function.
  ztd_page_progress__deps: ['$WORKERFS'],
  ztd_page_progress: function (done, total) {
    if (Module['onProgress']) Module['onProgress'](done, total);
  },
  // A piece of the cleaned copy: LENGTH bytes of the dropped archive at OFFSET.
  ztd_page_copy_slice: function (offset, length) {
    Module['onCopyPiece'](offset, length, null);
  },
  // A piece of the cleaned copy made by the program: SIZE bytes at DATA, copied out.
  ztd_page_copy_bytes: function (data, size) {
    Module['onCopyPiece'](0, size, HEAPU8.slice(data, data + size));
  },
});
