// The functions that the page's C++ calls in its worker.
mergeInto(LibraryManager.library, {
  // The members read so far, and the archive's count. The worker mounts the dropped files with
  // WORKERFS, which comes along with this function.
  ztd_page_progress__deps: ['$WORKERFS'],
  ztd_page_progress: function (done, total) {
    if (Module['onProgress']) Module['onProgress'](done, total);
  },
});
