#pragma once

class QThreadPool;

namespace harkel::ui {

// One thread for the work that allocates and frees a lot at once: building, sorting and freeing
// big lists of rows, and giving the heap's free memory back to the system after such a free.
// glibc gives each thread that allocates a heap arena of its own and keeps what is freed there;
// work spread over whichever pool thread is free would fill one arena after another, each
// keeping its share, so that every visit to a big directory left the program bigger. On one
// thread, each list reuses the memory of the last.
//
// UI thread only (the jobs themselves run on the thread). The thread is made on first use and
// ends with the application object, after its last job.
class BulkWorkThread
{
public:
    static QThreadPool* Pool();

    // Queues SystemHeap::ReturnFreeMemory behind the jobs already queued.
    static void ReturnFreeMemoryLater();
};

} // namespace harkel::ui
