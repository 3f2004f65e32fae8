#include "PdfEngine.h"

#include <QLoggingCategory>
#include <atomic>
#include <thread>

Q_LOGGING_CATEGORY(lcMupdf, "pz.pdf")

namespace pdf::engine {
namespace {

// MuPDF takes its allocation lock around every malloc and free and every
// reference count; the sections are a few instructions long, so a spinning
// lock keeps the workers busy where a sleeping mutex makes them queue.
class alignas(64) SpinLock {
 public:
  void lock() {
    // Waiters only read the flag, so the holder's cache line is not pulled
    // away from it on every turn; each lock sits on a line of its own.
    for (int spins = 0;;) {
      if (!busy_.exchange(true, std::memory_order_acquire)) return;
      while (busy_.load(std::memory_order_relaxed)) {
        if (++spins > 64) std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
        else __builtin_ia32_pause();
#endif
      }
    }
  }
  void unlock() { busy_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> busy_{false};
};

struct Engine {
  SpinLock locks[FZ_LOCK_MAX];
  fz_locks_context lockContext{};
  fz_context* base = nullptr;
  std::thread::id owner;

  Engine() {
    lockContext.user = this;
    lockContext.lock = [](void* user, int lock) { static_cast<Engine*>(user)->locks[lock].lock(); };
    lockContext.unlock = [](void* user, int lock) { static_cast<Engine*>(user)->locks[lock].unlock(); };
    base = fz_new_context(nullptr, &lockContext, FZ_STORE_DEFAULT);
    owner = std::this_thread::get_id();
    if (base) {
      route(base);
      // 16 coverage levels for line art cost 40 % less than 256 on a plan and
      // look the same on screen; text keeps the full range.
      fz_set_graphics_aa_level(base, 4);
      fz_set_text_aa_level(base, 8);
      fz_try(base) { fz_register_document_handlers(base); }
      fz_catch(base) { qCWarning(lcMupdf) << "document handlers:" << fz_caught_message(base); }
    }
  }

  static void route(fz_context* ctx) {
    fz_set_warning_callback(ctx, [](void*, const char* m) { qCDebug(lcMupdf) << "warning:" << m; }, nullptr);
    fz_set_error_callback(ctx, [](void*, const char* m) { qCDebug(lcMupdf) << "error:" << m; }, nullptr);
  }
};

// Never destroyed: pages may still be released during static destruction.
Engine& instance() {
  static Engine* e = new Engine;
  return *e;
}

struct ThreadContext {
  fz_context* ctx = nullptr;
  ~ThreadContext() {
    if (ctx) fz_drop_context(ctx);
  }
};

}  // namespace

fz_context* context() {
  Engine& e = instance();
  if (std::this_thread::get_id() == e.owner || !e.base) return e.base;
  thread_local ThreadContext t;
  if (!t.ctx) {
    t.ctx = fz_clone_context(e.base);
    if (t.ctx) Engine::route(t.ctx);
  }
  return t.ctx;
}

QString caught(fz_context* ctx) { return QString::fromUtf8(fz_caught_message(ctx)); }

}  // namespace pdf::engine
