// A small pool of threads for the computer's search: a batch of independent items spread over
// the pool's threads and the caller's, returning when every item is done. Items write their
// results into slots of their own, so whatever thread ran an item, the caller reads the same.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// One batch: item i is work(context, i), each run exactly once.
struct SearchBatch {
    void (*work)(void* context, int item);
    void* context;
    int count;
    int next;  // the first item not yet taken
    int left;  // items not yet finished
};

struct SearchPool {
    int size = 1;  // threads that work a batch, the caller's included
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable wake;      // a batch was queued, or the pool is stopping
    std::condition_variable finished;  // some batch's last item is done
    std::deque<SearchBatch*> queued;   // batches with items not yet taken, oldest first
    bool stopping = false;
    // A pool going away stops its threads first: a running thread may not be dropped.
    ~SearchPool();
};

// Starts size - 1 worker threads (none for a size of 1 or less); a started pool is stopped first.
void StartSearchPool(SearchPool* pool, int size);
// Lets the workers finish what they took and joins them; the pool is then of size 1.
void StopSearchPool(SearchPool* pool);
// Runs items 0 to count - 1 of work and returns when all are done. Without a pool, or with one
// of size 1, they run here in order. Batches may be run from several threads at once, and from
// inside an item: the caller works on its own batch while it waits.
void RunSearchBatch(SearchPool* pool, int count, void (*work)(void* context, int item), void* context);
