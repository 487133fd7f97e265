#include "meshview/model/parallel.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace meshview {

unsigned CoreCount() {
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

// One call of RunParts: its parts are handed out one by one under the pool's lock.
struct stJob {
    unsigned parts;
    void (*call)(void*, unsigned);
    void* context;
    std::vector<std::exception_ptr>* errors;
    unsigned claimed = 0;
    unsigned ended = 0;
};

class cWorkerPool {
public:
    explicit cWorkerPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i)
            std::thread([this] { Work(); }).detach();
    }

    void Run(stJob& job) {
        Post(job);
        // Parts of this job that no worker has taken are run here.
        for (;;) {
            unsigned part;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (job.claimed == job.parts) break;
                part = Claim(job);
            }
            RunPart(job, part);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [&] { return job.ended == job.parts; });
    }

    void Watch(stJob& job, const std::function<void()>& watch) {
        Post(job);
        for (bool last = false; !last;) {
            std::unique_lock<std::mutex> lock(mutex_);
            last = ended_.wait_for(lock, std::chrono::milliseconds(20),
                                   [&] { return job.ended == job.parts; });
            lock.unlock();
            watch();
        }
    }

private:
    void Post(stJob& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(&job);
        }
        work_.notify_all();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return !jobs_.empty(); });
            stJob& job = *jobs_.front();
            const unsigned part = Claim(job);
            lock.unlock();
            RunPart(job, part);
            lock.lock();
        }
    }

    // Called with the lock held: the next part of the job, which leaves the queue with its last
    // part (every job in the queue has a part left).
    unsigned Claim(stJob& job) {
        const unsigned part = job.claimed++;
        if (job.claimed == job.parts)
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
                if (*it == &job) {
                    jobs_.erase(it);
                    break;
                }
        return part;
    }

    void RunPart(stJob& job, unsigned part) {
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
    std::deque<stJob*> jobs_;
};

cWorkerPool& Pool() {
    // The workers wait for work as long as the process lives: one a core, so that a watched run
    // has a thread for every part.
    static cWorkerPool* pool = new cWorkerPool(CoreCount());
    return *pool;
}

}  // namespace

void RunParts(unsigned parts, void (*call)(void*, unsigned), void* context,
              std::vector<std::exception_ptr>& errors) {
    stJob job{parts, call, context, &errors};
    Pool().Run(job);
}

void WatchParts(unsigned parts, void (*call)(void*, unsigned), void* context,
                std::vector<std::exception_ptr>& errors, const std::function<void()>& watch) {
    stJob job{parts, call, context, &errors};
    Pool().Watch(job, watch);
}

}  // namespace meshview
