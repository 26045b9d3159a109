/*
 * Runs a pulseaudio daemon as a child process in a temporary folder, points the program's stream
 * at it through PULSE_SERVER, and records the daemon's null sink from its monitor. Starting forks
 * the daemon, polls its socket, connects the recorder and waits until frames arrive at the pace of
 * the clock; only then can the stream be switched over. Stopping goes the other way round: the
 * stream leaves first, then the recorder, then the daemon. The recorder's thread and its callers
 * share the samples and timing under one mutex.
 */
#include "platform/AudioPrivateServer.h"

#include "platform/Audio.h"

#include <QFile>
#include <QStandardPaths>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>

#include <pulse/simple.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>


namespace platform::audio {
namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A successful connect shows that the daemon is listening; the connection is closed again without
// a word of the protocol.
bool answers(const QByteArray& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.constData(), sizeof(addr.sun_path) - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer() : sink_(std::make_unique<SinkRecorder>()) {}
PrivateSoundServer::~PrivateSoundServer() { stop(); }

bool PrivateSoundServer::installed() { return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty(); }

QString PrivateSoundServer::address() const {
  return dir_ ? QStringLiteral("unix:") + dir_->path() + QStringLiteral("/native") : QString();
}

// The folder outlives stop(), so the log stays readable until the next start() replaces it.
QString PrivateSoundServer::log() const {
  if (!dir_) return {};
  QFile f(dir_->path() + QStringLiteral("/log"));
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

bool PrivateSoundServer::start() {
  if (pid_ > 0) return true;
  const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
  if (exe.isEmpty()) return false;
  dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/mellora-pulse-XXXXXX"));
  if (!dir_->isValid()) return false;
  const QByteArray d = QFile::encodeName(dir_->path());
  const QByteArray socketPath = d + "/native";
  std::vector<QByteArray> args = {
      QFile::encodeName(exe), "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--system=no",
      "--realtime=no", "--high-priority=no", "--disallow-module-loading=no", "--log-target=file:" + d + "/log",
      "--load=module-null-sink sink_name=capsink rate=44100 channels=2",
      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socketPath};
  // Its own home and runtime folders: it reads and writes nothing of the user's.
  std::vector<QByteArray> env = {"HOME=" + d, "XDG_RUNTIME_DIR=" + d, "XDG_CONFIG_HOME=" + d + "/config",
                                 "XDG_STATE_HOME=" + d + "/state", "PULSE_RUNTIME_PATH=" + d + "/runtime",
                                 "PULSE_STATE_PATH=" + d + "/state", "PATH=/usr/bin:/bin"};
  // These pointers lead into args and env, which must stay unchanged until execve. Building them
  // before the fork spares the child any allocation.
  std::vector<char*> argv, envp;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (QByteArray& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Started by hand rather than spawned: it must hold none of our descriptors (a test runner
  // waits for its pipes to close) and must end with us should we die first.
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The setting survives execve. Linux ties it to the thread that forked, so that thread must
    // live as long as the daemon is needed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    close_range(3, ~0U, 0);
    execve(argv[0], argv.data(), envp.data());
    // Skips the parent's exit handlers and buffered output, which the child has inherited; the
    // polling loop below sees the exit.
    _exit(127);
  }
  pid_ = pid;
  bool up = false;
  for (int i = 0; i < 1000 && !up; ++i) {  // up to 10 s on a busy machine
    up = answers(socketPath);
    int status = 0;
    if (!up && waitpid(pid, &status, WNOHANG) == pid) {
      // The child is reaped, so its number may be reused: clearing it keeps endDaemon() from
      // signalling a stranger.
      pid_ = 0;
      return false;
    }
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The recording keeps the sink at a low latency; it plays at pace once the block it rendered
  // at its start (seconds long, before anyone asked for less) has passed: frames come as the
  // time goes and no read waits long.
  if (!up || !sink_->start(address())) {
    stop();
    return false;
  }
  const double deadline = steadySeconds() + 10.0;
  int paced = 0;
  // Asks for three good windows in a row. In 0.2 s about 8820 frames should come; a burst of 88200
  // counts as 2 s, misses the 0.05 s tolerance and resets the count. The deadline only ends the
  // wait.
  while (paced < 3 && steadySeconds() < deadline) {
    const size_t f0 = sink_->frames();
    const double t0 = steadySeconds();
    sink_->longestWait();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double got = static_cast<double>(sink_->frames() - f0) / kSampleRate;
    const double took = steadySeconds() - t0;
    paced = sink_->longestWait() < 0.05 && std::fabs(got - took) < 0.05 ? paced + 1 : 0;
  }
  // Frames of the opening burst came ahead of time and gave too early an offset, which the running
  // minimum would otherwise keep for good.
  sink_->restartTiming();
  return true;
}

void PrivateSoundServer::stop() {
  unuse();
  endDaemon();
}

void PrivateSoundServer::endDaemon() {
  // Joined while the daemon still delivers sound, because the thread sees the stop flag only after
  // its blocking read returns.
  sink_->stop();
  if (pid_ <= 0) return;
  const auto pid = static_cast<pid_t>(pid_);
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Zero means still running after about 5 s. If the loop already reaped the child, this call
  // gives -1 and nothing is killed.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid_ = 0;
}

void PrivateSoundServer::use() {
  if (using_ || pid_ <= 0) return;
  // qgetenv gives an empty value for both an unset and an empty variable, so unuse() needs this
  // flag to restore the right one.
  hadServer_ = qEnvironmentVariableIsSet("PULSE_SERVER");
  oldServer_ = qgetenv("PULSE_SERVER");
  // Must be set before audio::start(), whose connection names no server and so takes the one from
  // the environment.
  qputenv("PULSE_SERVER", address().toLocal8Bit());
  using_ = true;
  audio::shutdown();
  audio::forceNullSink(false);
  audio::start();
}

void PrivateSoundServer::unuse() {
  if (!using_) return;
  using_ = false;
  // The stream stays stopped afterwards; the next start() or addSource() opens it under the
  // restored environment.
  audio::shutdown();
  if (hadServer_) qputenv("PULSE_SERVER", oldServer_);
  else qunsetenv("PULSE_SERVER");
}

bool SinkRecorder::start(const QString& serverAddress) {
  stop();
  const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(kSampleRate), static_cast<uint8_t>(kChannels)};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  // 256 frames of 8 bytes are 2048 bytes, about 5.8 ms per fragment.
  attr.fragsize = 256 * kChannels * sizeof(float);
  const QByteArray server = serverAddress.toLocal8Bit();
  int err = 0;
  pa_simple* s = pa_simple_new(server.constData(), "Recorder", PA_STREAM_RECORD, "capsink.monitor", "Sink recording", &format,
                               nullptr, &attr, &err);
  if (!s) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data_.clear();
    offset_ = 1e300;
    lastRead_ = steadySeconds();
    longestWait_ = 0;
  }
  stop_ = false;
  // The thread takes over the connection and frees it when run() ends.
  thread_ = std::thread([this, s] { run(s); });
  return true;
}

void SinkRecorder::run(void* simple) {
  auto* s = static_cast<pa_simple*>(simple);
  std::vector<float> buf(256 * kChannels);
  while (!stop_.load()) {
    int err = 0;
    // Blocks until all 256 frames are there. An error, such as the daemon ending, finishes the
    // thread, but the samples stay and stop() must still join it.
    if (pa_simple_read(s, buf.data(), buf.size() * sizeof(float), &err) < 0) break;
    const double now = steadySeconds();
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    cpu_.store(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
    std::lock_guard<std::mutex> lock(mutex_);
    longestWait_ = std::max(longestWait_, now - lastRead_);
    lastRead_ = now;
    data_.insert(data_.end(), buf.begin(), buf.end());
    // The last frame read left the sink at the latest now; a read that came back late only looks
    // later, so the soonest read tells the time best.
    const double total = static_cast<double>(data_.size() / kChannels);
    // Each read estimates when frame 0 left: 44100 frames by 101.2 s give 100.2, 88200 by 102.1 s
    // give 100.1, and the smaller stays.
    offset_ = std::min(offset_, now - total / kSampleRate);
  }
  pa_simple_free(s);
}

void SinkRecorder::stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
}

std::vector<float> SinkRecorder::samples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}

size_t SinkRecorder::frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_.size() / kChannels;
}

double SinkRecorder::longestWait() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts the wait still going on, so a stalled read shows before it returns.
  const double w = std::max(longestWait_, steadySeconds() - lastRead_);
  longestWait_ = 0;
  return w;
}

void SinkRecorder::restartTiming() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The samples stay, so frame numbers keep their meaning; until the next read, secondsOfFrame()
  // has no usable time.
  offset_ = 1e300;
}

double SinkRecorder::secondsOfFrame(double frame) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Works for fractional frames and those not yet recorded: with an offset of 100.0, frame 22050
  // gives 100.5.
  return offset_ + frame / kSampleRate;
}

}  // namespace platform::audio
