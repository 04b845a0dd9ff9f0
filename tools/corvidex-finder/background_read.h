// A read of the index on a thread of its own, one at a time, with the newest request waiting behind it: the window's
// thread never waits on the library, and a burst of requests (typing, arrow keys through the hits) reads only the
// last one. The outcome comes back to the window as a posted message whose lParam the window hands to Take().
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvidex_finder {

template <typename Request, typename Outcome>
class CBackgroundRead {
 public:
  struct Done {
    Request request;
    Outcome outcome;
  };
  // Runs on the reading thread: it must touch nothing the window's thread changes meanwhile.
  using Reader = std::function<Outcome(const Request&)>;

  CBackgroundRead(UINT doneMessage, Reader read) : m_doneMessage(doneMessage), m_read(std::move(read)) {}
  CBackgroundRead(const CBackgroundRead&) = delete;
  CBackgroundRead& operator=(const CBackgroundRead&) = delete;
  ~CBackgroundRead() { Join(); }

  // The request to read next; it replaces one that waits still.
  void Ask(Request request) { m_pending = std::move(request); }
  bool Waiting() const { return m_pending.has_value(); }
  void Forget() { m_pending.reset(); }

  // Starts the waiting request unless a read runs (its Take starts the next). Where no thread can be had the read is
  // made here and its outcome returned at once, as a window without threads would.
  std::unique_ptr<Done> StartWaiting(HWND window) {
    if (m_thread || !m_pending) return nullptr;
    m_running = std::make_unique<Request>(std::move(*m_pending));
    m_pending.reset();
    m_window = window;
    m_thread = CreateThread(nullptr, 0, &CBackgroundRead::ThreadProc, this, 0, nullptr);
    if (m_thread) return nullptr;
    auto done = std::make_unique<Done>(Done{std::move(*m_running), {}});
    m_running.reset();
    done->outcome = m_read(done->request);
    return done;
  }

  // The done message's lParam, owned from here on; the thread that posted it has ended.
  std::unique_ptr<Done> Take(LPARAM lParam) {
    Join();
    return std::unique_ptr<Done>(reinterpret_cast<Done*>(lParam));
  }

  // The window closes: nothing more is read, a running read is waited for (a read never waits for a lock longer than
  // a writer's burst, so it ends soon), and an outcome already posted is released.
  void Stop(HWND window) {
    m_pending.reset();
    Join();
    for (MSG left; PeekMessageW(&left, window, m_doneMessage, m_doneMessage, PM_REMOVE);) {
      delete reinterpret_cast<Done*>(left.lParam);
    }
  }

 private:
  static DWORD WINAPI ThreadProc(void* parameter) {
    auto* self = static_cast<CBackgroundRead*>(parameter);
    auto done = std::make_unique<Done>(Done{*self->m_running, {}});
    done->outcome = self->m_read(done->request);
    if (PostMessageW(self->m_window, self->m_doneMessage, 0, reinterpret_cast<LPARAM>(done.get()))) done.release();
    return 0;
  }

  void Join() {
    if (!m_thread) return;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
    m_running.reset();
  }

  UINT m_doneMessage;
  Reader m_read;
  HWND m_window = nullptr;
  HANDLE m_thread = nullptr;           // the running read's thread; null when none runs
  std::unique_ptr<Request> m_running;  // what it reads; read by that thread only
  std::optional<Request> m_pending;
};

}  // namespace corvidex_finder
