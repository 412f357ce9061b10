// Load figures of the backend: starts a real `tabbymunch-server backend`, then
//   listeners: N event streams on one value, M writes; write-to-delivery p50/p99
//              over all deliveries and the server's memory per open listener;
//   writers:   W connections writing as fast as acknowledgements come, for S seconds;
//   signins:   password sign-ins at argon2id 19 MiB, t = 2, the server on one core;
//   refreshes: token refreshes, the server on one core.
// TBM_LOAD_POSTGRES=CONNINFO puts the server on PostgreSQL; TBM_LOAD_CPU=N keeps the
// server of the listener run on that one core, and picks the core of the sign-ins and refreshes (1);
// TBM_LOAD_WRITERS=K makes the listener run's writes from K connections at once, and
// TBM_LOAD_WRITE_RATE=R paces them to R per second. TBM_LOAD_READ=poll (default sleep) makes the listener
// run's readers poll their streams instead of sleeping until data comes: on loopback the
// server's core pays for waking a sleeping reader, which a client on another machine never
// costs it; each run prints which way its readers read. The tool keeps off the server's core.
// Usage: tbm_backend_load SERVER_BINARY [listeners N M] [writers W S] [signins C S] [refreshes C S]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::string Request(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& token = "") {
  std::string r = method + " " + path + " HTTP/1.1\r\nHost: load\r\n";
  if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
  r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return r;
}

// One request on a keep-alive connection; returns the status and fills `body`.
int Exchange(int fd, const std::string& request, std::string& body) {
  if (write(fd, request.data(), request.size()) != ssize_t(request.size())) return 0;
  std::string in;
  char buf[16384];
  while (true) {
    size_t head = in.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t cl = in.find("Content-Length: ");
      size_t length = cl != std::string::npos && cl < head ? std::stoul(in.substr(cl + 16)) : 0;
      if (in.size() >= head + 4 + length) {
        body = in.substr(head + 4, length);
        return std::atoi(in.c_str() + 9);
      }
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return 0;
    in.append(buf, size_t(n));
  }
}

long ServerRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The processor time the server has used (all its threads), in seconds.
double ServerCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = at + 2; i <= stat.size(); ++i) {
    if (i == stat.size() || stat[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += stat[i];
    }
  }
  // After the name: state is field 3, utime 14 and stime 15.
  if (fields.size() < 13) return 0;
  return double(std::atol(fields[11].c_str()) + std::atol(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

struct Server {
  pid_t pid = 0;
  int port = 0;
  std::string dir;
};

Server StartServer(const std::string& binary, const Json& config, int cpu) {
  Server s;
  char pattern[] = "/tmp/tbm-load-XXXXXX";
  s.dir = mkdtemp(pattern);
  std::ofstream(s.dir + "/config.json") << config.dump();
  int fds[2];
  if (pipe(fds) != 0) return s;
  s.pid = fork();
  if (s.pid == 0) {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    dup2(fds[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);  // the server logs every refusal; not wanted here
    close(fds[0]);
    std::string data = s.dir + "/data", cfg = s.dir + "/config.json";
    execl(binary.c_str(), binary.c_str(), "backend", "--listen", "127.0.0.1:0", "--data", data.c_str(), "--config",
          cfg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while (out.find('\n') == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  size_t at = out.rfind(':');
  if (at != std::string::npos) s.port = std::atoi(out.c_str() + at + 1);
  return s;
}

void StopServer(Server& s) {
  if (s.pid > 0) {
    kill(s.pid, SIGTERM);
    waitpid(s.pid, nullptr, 0);
  }
  std::string cmd = "rm -rf '" + s.dir + "'";
  (void)!system(cmd.c_str());
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + long(i), v.end());
  return v[i];
}

// TBM_LOAD_POSTGRES (a libpq connection string) runs the server on PostgreSQL.
Json CheapConfig() {
  Json c = {{"hashOpsLimit", 1}, {"hashMemLimit", 8192}, {"maxConnections", 60000}, {"keepAliveSeconds", 15}};
  if (const char* pg = std::getenv("TBM_LOAD_POSTGRES")) c["postgres"] = pg;
  return c;
}

// The processors this tool may run on, less `cpu` (the server's) while others remain.
int KeepOffCore(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &set) && CPU_COUNT(&set) > 1) {
    CPU_CLR(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  return CPU_COUNT(&set);
}

// Reads a share of the event streams on its own thread and times each delivery.
struct Reader {
  int ep = epoll_create1(0);
  std::vector<int> fds;
  std::vector<std::string> buffers;
  std::vector<int> lastSeen;
  std::vector<double> latencies;
  std::atomic<size_t> ready{0};
  std::atomic<size_t> delivered{0};

  void Add(int fd) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    epoll_event ev{EPOLLIN, {.u32 = uint32_t(fds.size())}};
    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    fds.push_back(fd);
    buffers.emplace_back();
    lastSeen.push_back(-1);
  }
  void Run(const std::vector<Clock::time_point>& sent, const std::vector<std::atomic<bool>>& isSent, int writes,
           const std::atomic<bool>& stop, bool poll) {
    epoll_event events[1024];
    char buf[65536];
    while (!stop) {
      int n = epoll_wait(ep, events, 1024, poll ? 0 : 50);
      auto now = Clock::now();
      for (int k = 0; k < n; ++k) {
        uint32_t i = events[k].data.u32;
        ssize_t got;
        while ((got = read(fds[i], buf, sizeof buf)) > 0) {
          std::string& b = buffers[i];
          b.append(buf, size_t(got));
          size_t at;
          while ((at = b.find("\n\n")) != std::string::npos) {
            size_t data = b.find("data: ");
            int v = data < at ? std::atoi(b.c_str() + data + 6) : -1;
            b.erase(0, at + 2);
            if (v < 0) continue;
            if (lastSeen[i] < 0) ++ready;
            else if (v > 0 && v <= writes && isSent[size_t(v)]) {
              latencies.push_back(Seconds(sent[size_t(v)], now) * 1000);
              ++delivered;
            }
            lastSeen[i] = v;
          }
        }
      }
    }
  }
};

bool Listeners(const std::string& binary, int count, int writes) {
  Json config = CheapConfig();
  config["ioThreads"] = 4;
  // TBM_LOAD_CPU=N keeps the server on that one core (deliveries per core).
  const char* cpu = std::getenv("TBM_LOAD_CPU");
  if (cpu) config["ioThreads"] = 1;
  const int cores = KeepOffCore(cpu ? std::atoi(cpu) : -1);
  const std::string readMode = std::getenv("TBM_LOAD_READ") ? std::getenv("TBM_LOAD_READ") : "sleep";
  if (readMode != "poll" && readMode != "sleep") {
    std::fprintf(stderr, "load: TBM_LOAD_READ is \"poll\" or \"sleep\", not \"%s\"\n", readMode.c_str());
    return false;
  }
  const bool poll = readMode == "poll";
  // Polling readers leave one of the tool's cores to the writers.
  const int kReaders = poll ? std::max(1, std::min(4, cores - 1)) : 4;
  std::printf("listeners: %d readers %s\n", kReaders,
              poll ? "polling their streams (as clients elsewhere: waking them costs the server nothing)"
                   : "sleeping until data comes (the server's core pays for waking them)");
  Server s = StartServer(binary, config, cpu ? std::atoi(cpu) : -1);
  if (!s.port) {
    std::fprintf(stderr, "load: the server did not start\n");
    return false;
  }
  int writer = Connect(s.port);
  std::string body;
  Exchange(writer, Request("PUT", "/v1/db/UserAnonymousCount", "0"), body);
  long before = ServerRssKb(s.pid);
  std::vector<std::unique_ptr<Reader>> readers;
  for (int r = 0; r < kReaders; ++r) readers.push_back(std::make_unique<Reader>());
  std::vector<Clock::time_point> sent(size_t(writes) + 1);
  std::vector<std::atomic<bool>> isSent(size_t(writes) + 1);
  std::string listen = "GET /v1/db/UserAnonymousCount?listen=1 HTTP/1.1\r\nHost: load\r\nAccept: text/event-stream\r\n\r\n";
  auto opened = Clock::now();
  int open = 0;
  for (int i = 0; i < count; ++i, ++open) {
    int fd = Connect(s.port);
    if (fd < 0) {
      std::fprintf(stderr, "load: connection %d failed: %s\n", i, strerror(errno));
      break;
    }
    (void)!write(fd, listen.data(), listen.size());
    readers[size_t(i % kReaders)]->Add(fd);
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (auto& r : readers) threads.emplace_back([&, r = r.get()] { r->Run(sent, isSent, writes, stop, poll); });
  auto ready = [&] {
    size_t n = 0;
    for (auto& r : readers) n += r->ready;
    return n;
  };
  auto delivered = [&] {
    size_t n = 0;
    for (auto& r : readers) n += r->delivered;
    return n;
  };
  while (ready() < size_t(open) && Seconds(opened, Clock::now()) < 120) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long after = ServerRssKb(s.pid);
  size_t listening = ready();
  std::printf("listeners: %zu open in %.1f s; server memory %.1f MB -> %.1f MB, %.2f KB per listener\n", listening,
              Seconds(opened, Clock::now()), before / 1024.0, after / 1024.0,
              listening ? double(after - before) / double(listening) : 0.0);
  auto start = Clock::now();
  const double cpuBefore = ServerCpuSeconds(s.pid);
  // TBM_LOAD_WRITERS=K: K connections write at once (each waits for its own acknowledgements).
  const char* writersEnv = std::getenv("TBM_LOAD_WRITERS");
  const int writerCount = std::max(1, writersEnv ? std::atoi(writersEnv) : 1);
  // TBM_LOAD_WRITE_RATE=R: at most R writes per second (the same offered load for every build).
  const char* rateEnv = std::getenv("TBM_LOAD_WRITE_RATE");
  const double writeRate = rateEnv ? std::atof(rateEnv) : 0;
  std::vector<std::thread> writerThreads;
  for (int k = 0; k < writerCount; ++k) {
    writerThreads.emplace_back([&, k] {
      int fd = k == 0 ? writer : Connect(s.port);
      std::string answer;
      for (int w = 1 + k; w <= writes; w += writerCount) {
        if (writeRate > 0)
          std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(double(w - 1) / writeRate)));
        sent[size_t(w)] = Clock::now();
        isSent[size_t(w)] = true;
        Exchange(fd, Request("PUT", "/v1/db/UserAnonymousCount", std::to_string(w)), answer);
      }
      if (k != 0) close(fd);
    });
  }
  for (auto& t : writerThreads) t.join();
  while (delivered() < listening * size_t(writes) && Seconds(start, Clock::now()) < 120)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  double elapsed = Seconds(start, Clock::now());
  const double cpuUsed = ServerCpuSeconds(s.pid) - cpuBefore;
  stop = true;
  for (auto& t : threads) t.join();
  std::vector<double> latencies;
  for (auto& r : readers) latencies.insert(latencies.end(), r->latencies.begin(), r->latencies.end());
  std::printf("listeners: %d writes, %zu of %zu deliveries in %.2f s (%.0f deliveries/s); write-to-delivery p50 %.1f ms, "
              "p99 %.1f ms\n",
              writes, latencies.size(), listening * size_t(writes), elapsed, double(latencies.size()) / elapsed,
              Percentile(latencies, 0.5), Percentile(latencies, 0.99));
  // Per core: the deliveries over the processor time the server spent on them.
  std::printf("listeners: server processor time %.2f s, %.0f deliveries per processor-second\n", cpuUsed,
              cpuUsed > 0 ? double(latencies.size()) / cpuUsed : 0.0);
  for (auto& r : readers) {
    for (int fd : r->fds) close(fd);
    close(r->ep);
  }
  close(writer);
  StopServer(s);
  if (listening < size_t(count) || latencies.size() < listening * size_t(writes)) {
    std::fprintf(stderr, "load: %zu of %d listeners opened and %zu of %zu deliveries arrived\n", listening, count,
                 latencies.size(), listening * size_t(writes));
    return false;
  }
  return true;
}

bool Writers(const std::string& binary, int count, double seconds) {
  Json config = CheapConfig();  // the server's own worker count
  Server s = StartServer(binary, config, -1);
  if (!s.port) {
    std::fprintf(stderr, "load: the server did not start\n");
    return false;
  }
  std::atomic<long> acknowledged{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      int fd = Connect(s.port);
      std::string body;
      long n = 0;
      while (!stop && fd >= 0) {
        int status = Exchange(fd, Request("PUT", "/v1/db/UserAnonymousCount", std::to_string(i * 100000 + n++)), body);
        if (status == 200) ++acknowledged;
        else ++failed;
        if (status == 0) break;
      }
      if (fd >= 0) close(fd);
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  long done = acknowledged.load();
  stop = true;
  for (auto& t : threads) t.join();
  std::printf("writers: %d concurrent, %.0f acknowledged durable writes/s (%ld failed)\n", count, double(done) / seconds,
              failed.load());
  StopServer(s);
  if (done == 0) std::fprintf(stderr, "load: no write was acknowledged\n");
  return done > 0;
}

bool OneCore(const std::string& binary, bool signins, int clients, double seconds) {
  Json config = CheapConfig();
  if (signins) {
    config["hashOpsLimit"] = 2;
    config["hashMemLimit"] = 19 * 1024 * 1024;
    config["maxConcurrentHashes"] = 1;
  }
  config["workerThreads"] = clients;
  const char* cpu = std::getenv("TBM_LOAD_CPU");
  const int serverCpu = cpu ? std::atoi(cpu) : 1;
  KeepOffCore(serverCpu);
  Server s = StartServer(binary, config, serverCpu);
  if (!s.port) {
    std::fprintf(stderr, "load: the server did not start\n");
    return false;
  }
  // Accounts to sign in with (made with the same cost; counted apart).
  std::vector<std::string> refresh(static_cast<size_t>(clients));
  for (int i = 0; i < clients; ++i) {
    int fd = Connect(s.port);
    std::string body;
    Exchange(fd, Request("POST", "/v1/accounts/signUp",
                         Json{{"email", "load" + std::to_string(i) + "@example.com"}, {"password", "secret-1"}}.dump()),
             body);
    refresh[size_t(i)] = Json::parse(body, nullptr, false).value("refreshToken", "");
    close(fd);
  }
  std::atomic<long> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      int fd = Connect(s.port);
      std::string body, token = refresh[size_t(i)];
      std::string email = "load" + std::to_string(i) + "@example.com";
      while (!stop) {
        int status;
        if (signins) {
          status = Exchange(fd, Request("POST", "/v1/accounts/signIn", Json{{"email", email}, {"password", "secret-1"}}.dump()), body);
        } else {
          status = Exchange(fd, Request("POST", "/v1/accounts/refresh", Json{{"refreshToken", token}}.dump()), body);
          token = Json::parse(body, nullptr, false).value("refreshToken", token);
        }
        if (status == 200) ++done;
        else if (status == 0) break;
      }
      close(fd);
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  long n = done.load();
  stop = true;
  for (auto& t : threads) t.join();
  std::printf("%s: %.1f per second with the server on one core (%d clients)\n",
              signins ? "sign-ins at argon2id 19 MiB, t = 2" : "token refreshes", double(n) / seconds, clients);
  StopServer(s);
  if (n == 0) std::fprintf(stderr, "load: no %s went through\n", signins ? "sign-in" : "refresh");
  return n > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: tbm_backend_load SERVER_BINARY [listeners N M] [writers W S] [signins C S] [refreshes C S]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
  std::string binary = argv[1];
  bool allRan = true;
  for (int i = 2; i + 2 < argc; i += 3) {
    std::string what = argv[i];
    int a = std::atoi(argv[i + 1]);
    double b = std::atof(argv[i + 2]);
    if (what == "listeners") allRan = Listeners(binary, a, int(b)) && allRan;
    else if (what == "writers") allRan = Writers(binary, a, b) && allRan;
    else if (what == "signins") allRan = OneCore(binary, true, a, b) && allRan;
    else if (what == "refreshes") allRan = OneCore(binary, false, a, b) && allRan;
    else {
      std::fprintf(stderr, "load: unknown scenario \"%s\"\n", what.c_str());
      return 2;
    }
  }
  return allRan ? 0 : 1;
}
