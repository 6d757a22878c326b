// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/single_instance.h"
#include "event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace korvani {
namespace {

using Claim = SingleInstance::Claim;
using testing::ensureApplication;
using testing::waitUntil;
using namespace std::chrono_literals;

// Gives the same words the claimer process prints, so outcomes from this process and from others
// can be compared as text and read in a failure message.
const char* name(Claim claim) {
    return claim == Claim::Primary ? "Primary" : claim == Claim::HandedOver ? "HandedOver" : "Independent";
}

// A runtime folder of its own for each test, short enough for a socket path.
struct Runtime {
    Runtime() {
        ensureApplication();
        EXPECT_TRUE(dir.isValid());
    }
    QString path() const { return dir.path(); }
    // The X's are replaced by random characters, and the folder is removed with its contents when
    // the object goes.
    QTemporaryDir dir{QDir::tempPath() + "/kvn-XXXXXX"};
};

// The lines written to the diagnostic log while it lives.
class DiagnosticCapture {
public:
    // The list is emptied before the handler is installed, so each capture starts fresh. The lines
    // are shared by all captures, so only one should live at a time.
    DiagnosticCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(&DiagnosticCapture::handle);
    }
    ~DiagnosticCapture() { qInstallMessageHandler(previous_); }
    // The message handler is a plain function without an object, so the lines have to live in
    // static storage that it can reach.
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    // Messages of other categories are dropped while the capture is installed, as the previous
    // handler is not called.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && QByteArray(context.category) == "korvani.diagnostic") lines() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

// A later launch in this process: claims on a thread of its own while this thread's event
// loop lets the running copy answer.
Claim claimFromAnotherThread(const QString& folder) {
    // Stays empty if the thread never finishes its claim; the caller then gets Independent, which
    // does not match the HandedOver the tests expect.
    std::optional<Claim> result;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Built inside the thread so that the object and what it creates belong to the thread that
        // runs the blocking claim.
        SingleInstance later(SingleInstance::kApplicationId, folder);
        result = later.claim({"korvani", "--from-thread"}, QDir::tempPath());
    }));
    thread->start();
    // Waiting has to process events here: the claim returns only after the running copy answers,
    // and that copy lives on this thread. A plain join at this point would hold up the answer.
    EXPECT_TRUE(waitUntil([&] { return thread->isFinished(); }, 30000));
    thread->wait();
    return result.value_or(Claim::Independent);
}

// A later launch as its own process (tests/shell/single_instance_claimer.cpp).
class Claimer {
public:
    // Standard error is kept apart so that log output from the child cannot mix with the lines the
    // tests read.
    explicit Claimer(const QString& folder) {
        process_.setProgram(QStringLiteral(KORVANI_CLAIMER));
        process_.setArguments({folder});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
    }
    // A failed assertion can leave a test early, so a child that still runs is killed here and
    // does not outlive the test.
    ~Claimer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The next line it prints; empty when none comes in time.
    QString nextLine(int timeoutMs = 30000) {
        // The wait also ends when the process stops, so a crash is noticed at once rather than
        // after the timeout. A line printed just before the exit can still be read.
        if (!waitUntil([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, timeoutMs))
            return {};
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    bool ready() { return nextLine() == "ready"; }
    // The child blocks on its input after printing "ready", and this line releases it into the
    // claim. Call ready() first, or the next line read will be "ready" instead of the outcome.
    void go() { process_.write("go\n"); }
    // Closes its input (a primary then stops) and returns the rest of what it printed.
    QStringList finish() {
        // The end of input makes a primary quit its event loop. A launch that handed over has
        // already returned, and for it this only collects the exit status.
        process_.closeWriteChannel();
        waitUntil([&] { return process_.state() == QProcess::NotRunning; }, 30000);
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardError().toStdString();
        // Lines already taken by nextLine() are not repeated, so after the outcome has been read
        // only the "second launch" lines remain.
        return QString::fromUtf8(process_.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// Counts the running copy's secondLaunch signals and the threads they came on.
struct SignalCount {
    // The connection names no receiver object, so the lambda runs on whichever thread emits the
    // signal, which gives the thread check its meaning. It holds this object's address, so the
    // object must not be copied or moved in place of the original.
    explicit SignalCount(SingleInstance& instance) {
        QObject::connect(&instance, &SingleInstance::secondLaunch, [this] {
            ++count;
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    int count = 0;
    bool onMainThread = true;
};

// Lets queued events run for a while, to catch signals that come late or twice.
void settle() {
    // The condition is never true, so this runs events for the full 200 ms.
    waitUntil([] { return false; }, 200);
}

// Covers a later launch both from a thread of this process and from a process of its own. Each
// time the test waits until the signal has come, lets events settle and then demands the exact
// count, so a duplicate that arrives late is caught too.
TEST(SingleInstance, LaterLaunchesHandOverAndEachSignalsTheRunningCopyOnce) {
    Runtime runtime;
    SingleInstance primary(SingleInstance::kApplicationId, runtime.path());
    SignalCount heard(primary);
    ASSERT_EQ(name(primary.claim({"korvani"}, QDir::currentPath())), std::string("Primary"));
    EXPECT_TRUE(primary.isListening());
    EXPECT_TRUE(QFileInfo(primary.socketPath()).absolutePath() == runtime.path());
    EXPECT_TRUE(QFileInfo::exists(primary.socketPath()));
    EXPECT_FALSE(QFileInfo::exists(primary.lockPath())) << "the lock is held only while claiming";

    EXPECT_EQ(name(claimFromAnotherThread(runtime.path())), std::string("HandedOver"));
    EXPECT_TRUE(waitUntil([&] { return heard.count >= 1; }, 10000));
    settle();
    EXPECT_EQ(heard.count, 1);

    Claimer process(runtime.path());
    ASSERT_TRUE(process.ready());
    process.go();
    EXPECT_EQ(process.nextLine().toStdString(), "HandedOver");
    // After "HandedOver" the process must print nothing more and end normally.
    EXPECT_TRUE(process.finish().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return heard.count >= 2; }, 10000));
    settle();
    EXPECT_EQ(heard.count, 2);
    EXPECT_TRUE(heard.onMainThread);
    EXPECT_TRUE(primary.isListening());
}

// SIGKILL gives the process no chance to clean up, so its socket file stays although nobody
// listens on it. The next launch must recognise this, replace the file and become primary instead
// of trying to hand over.
TEST(SingleInstance, SocketLeftByAKilledCopyIsReplaced) {
    Runtime runtime;
    Claimer crashed(runtime.path());
    ASSERT_TRUE(crashed.ready());
    crashed.go();
    ASSERT_EQ(crashed.nextLine().toStdString(), "Primary");
    ::kill(static_cast<pid_t>(crashed.pid()), SIGKILL);
    // Until the process is really gone its socket could still accept a connection, and the next
    // claim would not meet a dead one.
    ASSERT_TRUE(waitUntil([&] { return crashed.process().state() == QProcess::NotRunning; }, 10000));

    SingleInstance next(SingleInstance::kApplicationId, runtime.path());
    SignalCount heard(next);
    ASSERT_TRUE(QFileInfo::exists(next.socketPath())) << "the killed copy should have left its socket";
    EXPECT_EQ(name(next.claim({"korvani"}, QDir::currentPath())), std::string("Primary"));
    // It really listens: a later launch reaches it.
    EXPECT_EQ(name(claimFromAnotherThread(runtime.path())), std::string("HandedOver"));
    EXPECT_TRUE(waitUntil([&] { return heard.count == 1; }, 10000));
}

TEST(SingleInstance, LaunchesReleasedTogetherYieldExactlyOnePrimary) {
    // All rounds share one folder, so each round also depends on the previous primary having
    // removed its socket.
    Runtime runtime;
    constexpr int kRounds = 5;
    constexpr int kLaunches = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<Claimer>> launches;
        for (int i = 0; i < kLaunches; ++i) launches.push_back(std::make_unique<Claimer>(runtime.path()));
        // Every process has to be waiting before the first is released. Otherwise differences in
        // start-up time would spread the claims out and they would hardly compete.
        for (auto& launch : launches) ASSERT_TRUE(launch->ready());
        for (auto& launch : launches) launch->go();
        Claimer* primary = nullptr;
        int handedOver = 0;
        for (auto& launch : launches) {
            const QString outcome = launch->nextLine();
            if (outcome == "Primary") {
                EXPECT_EQ(primary, nullptr) << "two primaries";
                primary = launch.get();
            } else {
                EXPECT_EQ(outcome.toStdString(), "HandedOver");
                handedOver += outcome == "HandedOver" ? 1 : 0;
            }
        }
        ASSERT_NE(primary, nullptr);
        EXPECT_EQ(handedOver, kLaunches - 1);
        // The others are finished first, so their hand-overs are complete before the primary's
        // input is closed and it stops listening for them.
        for (auto& launch : launches)
            if (launch.get() != primary) launch->finish();
        // The primary heard each of the others once, and removes its socket as it stops.
        EXPECT_EQ(primary->finish().join('|').toStdString(),
                  QStringList(kLaunches - 1, QStringLiteral("second launch")).join('|').toStdString());
        EXPECT_FALSE(QFileInfo::exists(runtime.path() + "/kvn.sock"));
    }
}

// Builds a message as the socket expects it: the body's length in four bytes, highest first, then
// the body. "hello" becomes 00 00 00 05 and five letters. Passing a length makes the header
// disagree with the body.
QByteArray framed(const QByteArray& body, std::optional<quint32> length = std::nullopt) {
    std::array<char, 4> header{};
    qToBigEndian(length.value_or(static_cast<quint32>(body.size())), header.data());
    return QByteArray(header.data(), 4) + body;
}

TEST(SingleInstance, GarbageClientsNeitherSignalNorBlockTheRunningCopy) {
    struct Case {
        const char* label;
        QByteArray bytes;
        bool dropped;  // the running copy hangs up at once (otherwise the client stays or leaves)
        bool leaves = false;
    };
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same noise in every run. The unsigned arithmetic wraps, and the top
    // byte of each value is used. The first value is 87628868, whose top byte is 5, so the header
    // claims at least 83886080 bytes while only 4092 follow.
    quint32 seed = 12345;
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    // The half header needs its explicit size because its bytes are zeros. The message cut short
    // announces 100 bytes but sends 39, so the running copy is still waiting for the rest when the
    // client leaves.
    const std::vector<Case> cases = {
        {"connects and says nothing", {}, false},
        {"half a header", QByteArray("\0\0", 2), false},
        {"connects, says nothing and leaves", {}, false, true},
        {"length beyond the limit", framed("{}", 0xFFFFFFF0u), true},
        {"not JSON", framed("hello"), true},
        {"JSON of another shape", framed("[1,2,3]"), true},
        {"arguments that are not strings", framed(R"({"arguments":[1],"workingDirectory":"/"})"), true},
        {"message cut short, then gone", framed(R"({"arguments":[],"workingDirectory":"/"})", 100), false, true},
        {"random bytes", noise, true},
    };
    Runtime runtime;
    SingleInstance primary(SingleInstance::kApplicationId, runtime.path());
    SignalCount heard(primary);
    ASSERT_EQ(primary.claim({"korvani"}, QDir::currentPath()), Claim::Primary);

    // Keeps the clients alive past the loop; destroying one would close its connection, and the
    // silent ones must still be connected when the real launch arrives.
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(primary.socketPath());
        ASSERT_TRUE(client->waitForConnected(5000));
        if (!c.bytes.isEmpty()) {
            client->write(c.bytes);
            ASSERT_TRUE(client->waitForBytesWritten(5000));
        }
        if (c.leaves) client->disconnectFromServer();
        if (c.dropped) {
            // The running copy shares this thread, so it can only read the bytes and hang up while
            // this wait processes events.
            EXPECT_TRUE(waitUntil([&] { return client->state() == QLocalSocket::UnconnectedState; }, 10000));
            EXPECT_FALSE(client->readAll().contains("ok")) << "garbage was acknowledged";
        }
        clients.push_back(std::move(client));
    }
    // With the silent clients still connected, a real launch goes through.
    EXPECT_EQ(name(claimFromAnotherThread(runtime.path())), std::string("HandedOver"));
    EXPECT_TRUE(waitUntil([&] { return heard.count >= 1; }, 10000));
    settle();
    // Exactly one signal, from the real launch: none of the nine clients before it may have
    // counted as a hand-over.
    EXPECT_EQ(heard.count, 1);
    EXPECT_TRUE(primary.isListening());
}

// The handler throws on each signal. The exception must not escape into the event loop or stop the
// listening, and the launch is still told HandedOver. The second pass shows that the first failure
// left nothing behind.
TEST(SingleInstance, AFailingHandlerDoesNotStopLaterHandOvers) {
    Runtime runtime;
    SingleInstance primary(SingleInstance::kApplicationId, runtime.path());
    int calls = 0;
    QObject::connect(&primary, &SingleInstance::secondLaunch, [&] {
        ++calls;
        throw std::runtime_error("the window could not be raised");
    });
    ASSERT_EQ(primary.claim({"korvani"}, QDir::currentPath()), Claim::Primary);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(name(claimFromAnotherThread(runtime.path())), std::string("HandedOver"));
        EXPECT_TRUE(waitUntil([&] { return calls == i; }, 10000));
    }
}

// Closing has to remove the socket while the old object still exists, so that a restarted copy can
// claim in the same folder. Later launches must then reach only the new one, which the old
// counter's zero confirms.
TEST(SingleInstance, AfterCloseANewClaimBecomesThePrimary) {
    Runtime runtime;
    SingleInstance old(SingleInstance::kApplicationId, runtime.path());
    SignalCount oldSignals(old);
    ASSERT_EQ(old.claim({"korvani"}, QDir::currentPath()), Claim::Primary);
    old.close();
    EXPECT_FALSE(old.isListening());
    EXPECT_FALSE(QFileInfo::exists(old.socketPath()));

    SingleInstance restarted(SingleInstance::kApplicationId, runtime.path());
    SignalCount newSignals(restarted);
    EXPECT_EQ(name(restarted.claim({"korvani"}, QDir::currentPath())), std::string("Primary"));
    EXPECT_EQ(name(claimFromAnotherThread(runtime.path())), std::string("HandedOver"));
    EXPECT_TRUE(waitUntil([&] { return newSignals.count == 1; }, 10000));
    settle();
    EXPECT_EQ(oldSignals.count, 0);
}

TEST(SingleInstance, WhenTheRunningCopyCannotBeToldTheLaunchStartsIndependently) {
    struct Case {
        const char* label;
        const char* logged;  // a fragment the log line must hold
        std::function<QString(const QString& runtime)> prepare;  // returns the runtime folder to use
        bool skipAsRoot = false;
    };
    // Kept alive across the claim by the cases that need them.
    std::unique_ptr<QLocalServer> silent;
    // The server and the lock are held outside the table because its functions only return a
    // folder name; anything local to them would be gone before the claim.
    std::unique_ptr<QLockFile> held;
    const std::vector<Case> cases = {
        {"runtime folder is a file", "cannot take the lock",
         [](const QString& runtime) {
             QFile file(runtime + "/file");
             file.open(QIODevice::WriteOnly);
             return file.fileName();
         }},
        {"runtime folder missing", "cannot take the lock", [](const QString& runtime) { return runtime + "/gone"; }},
        {"runtime folder not writable", "permission denied",
         [](const QString& runtime) {
             QDir(runtime).mkdir("locked");
             // Without write permission for the owner, the lock file cannot be created in this
             // folder.
             QFile::setPermissions(runtime + "/locked", QFile::ReadOwner | QFile::ExeOwner);
             return runtime + "/locked";
         },
         true},
        {"running copy never answers", "did not acknowledge",
         [&](const QString& runtime) {
             // The server listens, so the launch can connect, but nothing ever reads or replies.
             // The claim must give up once its timeout has passed.
             silent = std::make_unique<QLocalServer>();
             EXPECT_TRUE(silent->listen(runtime + "/kvn.sock"));
             return runtime;
         }},
        {"another launch keeps the lock", "held by another launch",
         [&](const QString& runtime) {
             held = std::make_unique<QLockFile>(runtime + "/kvn.lock");
             EXPECT_TRUE(held->tryLock(0));
             return runtime;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.skipAsRoot && ::geteuid() == 0) continue;  // root writes anywhere
        Runtime runtime;
        const QString folder = c.prepare(runtime.path());
        // Installed after the preparation, so only what the launch itself logs is counted.
        DiagnosticCapture log;
        SingleInstance launch(SingleInstance::kApplicationId, folder);
        // Shortens the wait so that the case without an answer ends quickly.
        launch.setHandOverTimeout(300ms);
        EXPECT_EQ(name(launch.claim({"korvani"}, QDir::currentPath())), std::string("Independent"));
        EXPECT_FALSE(launch.isListening());
        // Exactly one line is required, which also makes the access to the first line below valid.
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().front().contains(c.logged)) << log.lines().front().toStdString();
        if (silent) {
            EXPECT_TRUE(silent->isListening() && QFileInfo::exists(launch.socketPath()))
                << "an independent launch must leave the running copy's socket alone";
        }
        // Both are released before the next case; a server left over would make the socket check
        // above run for a case that has none.
        silent.reset();
        held.reset();
        // Gives the write permission back before the temporary folder is removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

}  // namespace
}  // namespace korvani
