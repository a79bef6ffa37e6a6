// The live game's computer record, its reset, and its pool and table made on first need.
#include "computer/computer_record.h"

#include <cstring>

#include "platform.h"

// Keeps the live record, whose draw table is rebuilt when the rules data passed in differ byte for
// byte from those it was built for; a build goes through ComputerPool, which starts the threads.
ComputerRecord Computer;

void ResetComputer(ComputerRecord* computer) {
    StopSearchPool(&computer->pool);
    computer->shot = ComputerShotRecord{};
    computer->level = LevelNormal;
    computer->table = DrawTable{};
    computer->threads = 0;
}

SearchPool* ComputerPool(ComputerRecord* computer) {
    SearchPool* pool = &computer->pool;
    if (pool->workers.empty()) {
        int size = computer->threads > 0 ? computer->threads : PlatformWorkerThreads();
        // The size counts the calling thread, so 1 starts no workers, and the next call works the
        // size out again.
        if (size > 1) StartSearchPool(pool, size);
    }
    return pool;
}

const DrawTable& ComputerDrawTable(ComputerRecord* computer, const RulesData& data) {
    DrawTable& table = computer->table;
    if (!table.ready || std::memcmp(&table.builtFor, &data, sizeof data) != 0)
        BuildDrawTable(data, ComputerPool(computer), &table);
    return table;
}
