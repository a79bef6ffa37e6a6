// The search pool: one lock over the queue of batches; an item takes far longer than a turn of
// the lock, so nothing finer is needed.
#include "computer/search_pool.h"

namespace {

// Takes the next item of the oldest batch (the lock held); a batch leaves the queue with its
// last item taken.
SearchBatch* TakeItem(SearchPool* pool, int* item) {
    SearchBatch* batch = pool->queued.front();
    *item = batch->next++;
    if (batch->next == batch->count) pool->queued.pop_front();
    return batch;
}

// Runs one item with the lock released and counts it done. The batch is not touched after the
// lock is given up with its last item counted: its owner may return at once.
void RunItem(SearchPool* pool, SearchBatch* batch, int item, std::unique_lock<std::mutex>* held) {
    held->unlock();
    batch->work(batch->context, item);
    held->lock();
    if (--batch->left == 0) pool->finished.notify_all();
}

void Work(SearchPool* pool) {
    std::unique_lock<std::mutex> held(pool->lock);
    for (;;) {
        pool->wake.wait(held, [pool] { return pool->stopping || !pool->queued.empty(); });
        if (pool->queued.empty()) return;
        int item = 0;
        SearchBatch* batch = TakeItem(pool, &item);
        RunItem(pool, batch, item, &held);
    }
}

}  // namespace

SearchPool::~SearchPool() { StopSearchPool(this); }

void StartSearchPool(SearchPool* pool, int size) {
    StopSearchPool(pool);
    pool->size = size < 1 ? 1 : size;
    for (int i = 1; i < pool->size; i++) pool->workers.emplace_back(Work, pool);
}

void StopSearchPool(SearchPool* pool) {
    {
        std::lock_guard<std::mutex> held(pool->lock);
        pool->stopping = true;
    }
    pool->wake.notify_all();
    for (std::thread& worker : pool->workers) worker.join();
    pool->workers.clear();
    pool->stopping = false;
    pool->size = 1;
}

void RunSearchBatch(SearchPool* pool, int count, void (*work)(void* context, int item), void* context) {
    if (count <= 0) return;
    if (pool == nullptr || pool->workers.empty() || count == 1) {
        for (int i = 0; i < count; i++) work(context, i);
        return;
    }
    SearchBatch batch{work, context, count, 0, count};
    std::unique_lock<std::mutex> held(pool->lock);
    pool->queued.push_back(&batch);
    pool->wake.notify_all();
    // The caller takes only its own batch's items: a batch queued by another thread could hold
    // it far longer than its own work.
    while (batch.next < batch.count) {
        int item = batch.next++;
        if (batch.next == batch.count) {
            for (auto it = pool->queued.begin(); it != pool->queued.end(); ++it) {
                if (*it == &batch) {
                    pool->queued.erase(it);
                    break;
                }
            }
        }
        RunItem(pool, &batch, item, &held);
    }
    pool->finished.wait(held, [&batch] { return batch.left == 0; });
}
