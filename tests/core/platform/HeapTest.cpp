#include "core/platform/Heap.h"

#include "support/ChildProcess.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

/// The process's anonymous resident memory, in KiB.
long residentAnonKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

/// A block of bytes, written whole, which the compiler may not leave out.
void* written(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        std::memset(block, 1, bytes);
    }
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

/// Whether a worker thread's heap keeps the memory it freed, as a speech
/// worker's did: a block of 30 MiB freed, then one of 20 MiB freed while a
/// small block made after it is still held (what the worker keeps, as the
/// cache's packed speech). 0 when the 20 MiB went back to the system, 1 when
/// the worker's heap kept them, 2 when it cannot be told.
int workerKeepsFreedMemory(bool given) {
    if (given) {
        platform::giveFreedMemoryBack();
    }
    const long before = residentAnonKiB();
    void* held = nullptr;
    std::thread([&held] {
        std::free(written(size_t{30} << 20));
        void* samples = written(size_t{20} << 20);
        held = written(1024);
        std::free(samples);
    }).join();
    const long kept = residentAnonKiB() - before;
    std::free(held);
    if (before < 0) {
        return 2;
    }
    return kept >= (10 << 10) ? 1 : (kept < (1 << 10) ? 0 : 2);
}

// The speech workers' heaps held megabytes of samples freed long before:
// glibc raises its bounds to the largest block freed, and the next smaller
// one stays in the thread's heap when freed.
TEST(Heap, AWorkersFreedMemoryGoesBackToTheSystem) {
    if (!platform::glibcHeap()) {
        GTEST_SKIP() << "the heap is a sanitizer's";
    }
    if (runInChild([] { return workerKeepsFreedMemory(false); }) != 1) {
        GTEST_SKIP() << "this C library gives the freed memory back by itself";
    }
    EXPECT_EQ(runInChild([] { return workerKeepsFreedMemory(true); }), 0);
}

// The speech workers give the route's free pages back together when it is
// made. Under AddressSanitizer the first of those calls set glibc's unused
// heap up while another walked it: a crash, or glibc's own assertion when a
// worker ended. Eight threads at once in a fresh process, ten times.
TEST(Heap, WorkersGivingFreePagesBackAtOnceEndWell) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(runInChild([] {
                      std::atomic<bool> go{false};
                      std::vector<std::thread> workers;
                      for (int i = 0; i < 8; ++i) {
                          workers.emplace_back([&go] {
                              while (!go.load()) {
                              }
                              platform::giveFreePagesBack();
                          });
                      }
                      go = true;
                      for (std::thread& worker : workers) {
                          worker.join();
                      }
                      return 0;
                  }),
                  0);
    }
}

} // namespace
