// The analytics hits over WinINet: a worker thread posts them one after another with the system's user
// agent, so the frame loop never waits for the network.
#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Engine/Analytics.h"

namespace {

// Hits still queued when the client goes are dropped after this long.
const DWORD kTimeoutMs = 5000;

// Asks urlmon for the user agent through a function pointer. When the library, the function or the
// call fails, a fixed text is used. The library is freed only after the call, since the pointer is
// invalid from then on.
std::string SystemUserAgent() {
  char agent[512] = {};
  DWORD size = sizeof agent;
  // urlmon is a system library: taken from the system folder only.
  HMODULE urlmon = LoadLibraryExA("urlmon.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  typedef HRESULT(WINAPI * Obtain)(DWORD, LPSTR, DWORD*);
  auto obtain = urlmon ? reinterpret_cast<Obtain>(reinterpret_cast<void*>(GetProcAddress(urlmon, "ObtainUserAgentString")))
                       : nullptr;
  const bool ok = obtain && SUCCEEDED(obtain(0, agent, &size));
  if (urlmon) FreeLibrary(urlmon);
  return ok ? std::string(agent) : std::string("Mozilla/4.0 (compatible; Win32)");
}

// Post may be called from the frame's thread: it only queues the hit and wakes the worker, which
// does all network work in Work. The destructor ends the worker and waits for it.
class WinInetTransport : public IAnalyticsTransport {
 public:
  WinInetTransport() : m_Worker([this] { Work(); }) {}
  ~WinInetTransport() override {
    {
      // m_bStop is set under the lock so that the worker cannot miss the wake-up between testing
      // its condition and going to sleep.
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_bStop = true;
    }
    m_Wake.notify_all();
    // The join must come before the members go, as the worker uses them. It can block for the rest
    // of a running request and for the hits still sent within the grace time.
    m_Worker.join();
  }

  void Post(const std::string& url, const std::string& body) override {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Queue.emplace_back(url, body);
    }
    m_Wake.notify_all();
  }

 private:
  void Work() {
    // The session is opened on the worker, so looking up the user agent and the proxy settings
    // does not hold up the constructor's caller.
    HINTERNET session = InternetOpenA(SystemUserAgent().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session) {
      DWORD timeout = kTimeoutMs;
      InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
      InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
      InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    }
    // Once the client goes, what is still queued gets kTimeoutMs more, then it is dropped.
    DWORD stopAt = 0;
    for (;;) {
      std::pair<std::string, std::string> hit;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait(lock, [this] { return m_bStop || !m_Queue.empty(); });
        // The wait ends on a stop or on a queued hit, so an empty queue here means a stop with
        // nothing left to send.
        if (m_Queue.empty()) break;
        if (m_bStop) {
          if (!stopAt) stopAt = GetTickCount() + kTimeoutMs;
          // The signed difference keeps the comparison right when GetTickCount wraps to 0. The
          // limit is tested between hits and does not interrupt a request under way.
          if (int(GetTickCount() - stopAt) > 0) break;
        }
        // The hit is moved out and the lock released before Send, so Post never waits for a
        // request.
        hit = std::move(m_Queue.front());
        m_Queue.pop_front();
      }
      // Without a session the hits are still taken and dropped, which keeps the queue from
      // growing.
      if (session) Send(session, hit.first, hit.second);
    }
    if (session) InternetCloseHandle(session);
  }

  // Posts one hit and gives no result: a failure at any step drops the hit without a retry, and
  // the server's answer is not read.
  static void Send(HINTERNET session, const std::string& url, const std::string& body) {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    char host[256] = {}, path[4096] = {}, extra[8192] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof extra;
    // The parts are copied into the buffers above; a part too long for its buffer makes the call
    // fail, and the hit is dropped.
    if (!InternetCrackUrlA(url.c_str(), DWORD(url.size()), 0, &parts)) return;
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!secure && parts.nScheme != INTERNET_SCHEME_HTTP) return;
    HINTERNET connection = InternetConnectA(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) return;
    // The extra part begins with its '?', so joining it to the path restores the request target
    // with all the hit's parameters.
    const std::string object = std::string(path) + extra;
    const DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES |
                        INTERNET_FLAG_NO_UI | (secure ? INTERNET_FLAG_SECURE : 0);
    HINTERNET request = HttpOpenRequestA(connection, "POST", object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (request) {
      static const char kHeaders[] = "Content-Type: text/plain\r\n";
      // The header length leaves out the terminating zero. The cast is needed because the
      // parameter is a non-const pointer.
      HttpSendRequestA(request, kHeaders, DWORD(sizeof kHeaders - 1), const_cast<char*>(body.data()),
                       DWORD(body.size()));
      InternetCloseHandle(request);
    }
    InternetCloseHandle(connection);
  }

  // Guards m_Queue and m_bStop, the two members shared between the callers and the worker.
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::pair<std::string, std::string>> m_Queue;
  bool m_bStop = false;
  // Must stay the last member: members are initialised in declaration order, and the thread starts
  // using the mutex, the queue and the flag as soon as it is constructed.
  std::thread m_Worker;
};

}  // namespace

std::shared_ptr<IAnalyticsTransport> CreateWinInetTransport() { return std::make_shared<WinInetTransport>(); }
