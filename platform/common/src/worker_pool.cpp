#include "platform/worker_pool.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

unsigned coreCount() {
    static const unsigned cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            return unsigned(CPU_COUNT(&set));
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return cores;
}

namespace {

// One call of runParts: its parts are handed out one by one under the pool's lock.
struct Job {
    unsigned parts;
    void (*call)(void*, unsigned);
    void* context;
    std::vector<std::exception_ptr>* errors;
    unsigned claimed = 0;
    unsigned ended = 0;
};

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i)
            std::thread([this] { work(); }).detach();
    }

    void run(Job& job) {
        post(job);
        // Parts of this job that no worker has taken are run here.
        for (;;) {
            unsigned part;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (job.claimed == job.parts) break;
                part = claim(job);
            }
            runPart(job, part);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [&] { return job.ended == job.parts; });
    }

    void watch(Job& job, const std::function<void()>& watch) {
        post(job);
        for (bool last = false; !last;) {
            std::unique_lock<std::mutex> lock(mutex_);
            last = ended_.wait_for(lock, std::chrono::milliseconds(20),
                                   [&] { return job.ended == job.parts; });
            lock.unlock();
            watch();
        }
    }

private:
    void post(Job& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(&job);
        }
        work_.notify_all();
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !jobs_.empty(); });
            Job& job = *jobs_.front();
            const unsigned part = claim(job);
            lock.unlock();
            runPart(job, part);
            lock.lock();
        }
    }

    // Called with the lock held: the next part of the job, which leaves the queue with its last
    // part (every job in the queue has a part left).
    unsigned claim(Job& job) {
        const unsigned part = job.claimed++;
        if (job.claimed == job.parts)
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
                if (*it == &job) {
                    jobs_.erase(it);
                    break;
                }
        return part;
    }

    void runPart(Job& job, unsigned part) {
        try {
            job.call(job.context, part);
        } catch (...) {
            (*job.errors)[part] = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++job.ended;
        }
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable work_, ended_;
    std::deque<Job*> jobs_;
};

WorkerPool& pool() {
    // The workers wait for work as long as the process lives: one a core, so that a watched run
    // has a thread for every part.
    static WorkerPool* pool = new WorkerPool(coreCount());
    return *pool;
}

}  // namespace

void runParts(unsigned parts, void (*call)(void*, unsigned), void* context,
              std::vector<std::exception_ptr>& errors) {
    Job job{parts, call, context, &errors};
    pool().run(job);
}

void watchParts(unsigned parts, void (*call)(void*, unsigned), void* context,
                std::vector<std::exception_ptr>& errors, const std::function<void()>& watch) {
    Job job{parts, call, context, &errors};
    pool().watch(job, watch);
}

}  // namespace platform
