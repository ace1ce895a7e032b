// Talks to the prompt through a pseudo-terminal.

#include "host/shell/Program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace orvane::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::HasSubstr;

/// The program on a terminal of 80 columns.
class Terminal {
public:
    Terminal(const std::string& home, std::vector<std::string> arguments, const char* pager = "") {
        winsize size{24, 80, 0, 0};
        process_ = ::forkpty(&descriptor_, nullptr, nullptr, &size);
        if (process_ != 0) {
            return;
        }
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("TERM", "xterm", 1);
        ::setenv("PAGER", pager, 1);
        arguments.insert(arguments.begin(), ORVANE_PROGRAM);
        std::vector<char*> pointers;
        for (std::string& argument : arguments) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
        ::execv(ORVANE_PROGRAM, pointers.data());
        ::_exit(127);
    }
    ~Terminal() {
        ::close(descriptor_);
        if (process_ > 0) {
            ::kill(process_, SIGKILL);
            ::waitpid(process_, nullptr, 0);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void type(const std::string& keys) {
        ASSERT_EQ(::write(descriptor_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    /// What appears up to and with a text; everything when it does not come within half a minute.
    std::string readUntil(const std::string& text) {
        const auto end = steady_clock::now() + std::chrono::seconds(30);
        while (steady_clock::now() < end) {
            if (const std::size_t found = unread_.find(text); found != std::string::npos) {
                const std::string read = unread_.substr(0, found + text.size());
                unread_.erase(0, read.size());
                return read;
            }
            pollfd source{descriptor_, POLLIN, 0};
            char block[4096];
            if (::poll(&source, 1, 100) <= 0) {
                continue;
            }
            const ssize_t size = ::read(descriptor_, block, sizeof block);
            if (size <= 0) {
                break;
            }
            unread_.append(block, static_cast<std::size_t>(size));
        }
        ADD_FAILURE() << "\"" << text << "\" did not come:\n" << unread_;
        return std::exchange(unread_, {});
    }

    void signal(int number) const { ::kill(process_, number); }
    bool isInLineMode() const {
        termios modes{};
        return ::tcgetattr(descriptor_, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
    }

    /// -1 when the program was killed or does not end within half a minute.
    int exitStatus() {
        const auto end = steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (::waitpid(process_, &status, WNOHANG) == 0) {
            if (steady_clock::now() > end) {
                return -1;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        process_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int descriptor_ = -1;
    pid_t process_ = 0;
    std::string unread_;
};

/// What is left on the screen of a text with returns and erased lines.
std::string onScreen(const std::string& text) {
    std::string screen;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 4, "\r\033[K") == 0) {
            screen.erase(lineStart);
            at += 3;
        } else if (text[at] != '\r') {
            screen += text[at];
            lineStart = text[at] == '\n' ? screen.size() : lineStart;
        }
    }
    return screen;
}

constexpr char upKey[] = "\x10";

constexpr char endlessQuery[] = "Select Count(*) From cities a, cities b, cities c "
                                "Where a.population+b.population+c.population=-1;";

class Prompt : public testing::Test {
protected:
    Prompt() { terminal_.readUntil("orvane> "); }

    QTemporaryDir home_;
    Terminal terminal_{home_.path().toStdString(),
                       {ORVANE_EXAMPLE_DATA "/countries.gpkg", ORVANE_EXAMPLE_DATA "/cities.shp"}};
};

TEST_F(Prompt, drawsMapsAndShowsGeometriesShort) {
    terminal_.type(".map\n");
    terminal_.readUntil("there was no query yet");
    terminal_.type("Select obj As shape From countries Where name_long = 'Chad';\n");
    EXPECT_THAT(terminal_.readUntil("points\r\n"), HasSubstr("MultiPolygon, "));
    terminal_.readUntil("orvane> ");
    terminal_.type(".map\n");
    terminal_.readUntil("\r\n");
    const std::string map = terminal_.readUntil("orvane> ");
    EXPECT_THAT(map, HasSubstr("\033[0;48;5;")) << "an area as the background of the characters";
    EXPECT_THAT(map, HasSubstr("\xE2\xA0"));
    EXPECT_LT(std::count(map.begin(), map.end(), '\n'), 24);
    terminal_.type(".geometry wkt\nSelect obj As shape From countries Where name_long = 'Chad';\n");
    terminal_.readUntil("MULTIPOLYGON(((");
    terminal_.type(".geometry round\n");
    terminal_.readUntil("geojson, short, wkt");
}

TEST_F(Prompt, runsStatementsOverSeveralLines) {
    terminal_.type("Select name_long As land\nFrom countries\nWhere pop > 1000000000 Order By pop;\n");
    EXPECT_THAT(terminal_.readUntil("\r\nChina\r\n"), HasSubstr("land\r\n-----\r\nIndia"));
    terminal_.type("6 * 7\n\n");
    terminal_.readUntil("\r\n   42\r\n");
    terminal_.type("Select 'жук 東京' As t;\n");
    terminal_.readUntil("\r\nжук 東京\r\n");
    terminal_.type(".quit\n");
    EXPECT_EQ(terminal_.exitStatus(), 0);
}

TEST_F(Prompt, completesWords) {
    terminal_.type("Select popul\t From cit\tWhere geonameid = 2950159;\n");
    terminal_.readUntil("3426354");
    terminal_.type("Select c.geon\tFrom cities c Where c.popu\tBetw\t3426354 And 3426354;\n");
    terminal_.readUntil("2950159\r\n");
    terminal_.type(".sche\tcountr\t\n");
    terminal_.readUntil("  lifeExp  Real\r\n");
    terminal_.type(".close cou\t\n.open " ORVANE_EXAMPLE_DATA "/coun\t\n.tables\n");
    terminal_.readUntil("countries   177  MultiPolygon  epsg:4326");
    terminal_.type(".qui\t\n");
    EXPECT_EQ(terminal_.exitStatus(), 0);
}

TEST_F(Prompt, survivesErrorsAndCancelledStatements) {
    terminal_.type("Select nothing From cities;\n");
    terminal_.readUntil("there is no column \"nothing\"");
    terminal_.readUntil("orvane> "); // what is typed before is shown twice
    terminal_.type(std::string(endlessQuery) + '\n');
    terminal_.readUntil("=-1;\r\n");
    const std::string progress = terminal_.readUntil(" s");
    EXPECT_THAT(progress, testing::MatchesRegex("\r\033\\[K0 rows, [0-9.]+ s"));
    const auto start = steady_clock::now();
    terminal_.type("\x03");
    const std::string after = terminal_.readUntil("interrupted");
    EXPECT_LT(steady_clock::now() - start, milliseconds(100 * slowdown()));
    EXPECT_EQ(onScreen(progress + after), "orvane: interrupted");
    terminal_.readUntil("orvane> ");
    terminal_.type("Select 1 +");
    terminal_.readUntil("1 +");
    terminal_.type("\x03");
    terminal_.readUntil("^C\r\norvane> ");
    terminal_.type("Select 6 * 7 As answer;\n");
    terminal_.readUntil("\r\n    42\r\n");
    terminal_.type(".quit\n");
    EXPECT_EQ(terminal_.exitStatus(), 0);
}

TEST_F(Prompt, answersCommands) {
    terminal_.type(".tables\n");
    terminal_.readUntil("countries   177  MultiPolygon  epsg:4326");
    terminal_.type(".schema cities\n");
    terminal_.readUntil("  obj  Geometry, epsg:4326\r\n");
    terminal_.type(".translate Select 'a' & 'b'\n");
    terminal_.readUntil("||");
    terminal_.type(".close countries\n.open big places=" ORVANE_EXAMPLE_DATA
                   "/cities.shp\n.open /no/such/file\n.table\n");
    terminal_.readUntil("/no/such/file");
    terminal_.readUntil("did you mean .tables");
    terminal_.type("Select Count(*) As n From \"big places\";\n");
    terminal_.readUntil("4442\r\n");
    terminal_.type("Select 1 From countries;\n");
    terminal_.readUntil("there is no table \"countries\"");
    terminal_.type(".help Mid\n");
    terminal_.readUntil("Mid(text, start, count)");
    terminal_.type(".quit\n");
    EXPECT_EQ(terminal_.exitStatus(), 0);
}

TEST_F(Prompt, understandsTheHabitsOfOtherShellsAndTheStartFile) {
    QDir(home_.path()).mkdir(QStringLiteral("orvane"));
    QFile start(home_.filePath(QStringLiteral("orvane/orvanerc")));
    ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    start.write(".set least=1000000000\n.mode csv\nSelect 'started' As word;\n");
    start.close();
    Terminal terminal(home_.path().toStdString(), {ORVANE_EXAMPLE_DATA "/countries.gpkg"});
    terminal.readUntil("word\r\nstarted\r\n");
    terminal.readUntil("orvane> ");
    terminal.type("Select iso_a2 From countries Where pop > :least Order By pop;\n");
    terminal.readUntil("iso_a2\r\nIN\r\nCN\r\n");
    terminal.type("/* a comment;\n.tables */ show tables\n");
    terminal.readUntil("countries  177  MultiPolygon");
    terminal.type("Describe \"countries\";\n");
    terminal.readUntil("  lifeExp  Real\r\n");
    terminal.type("help mid\n");
    terminal.readUntil("Mid(text, start, count)");
    terminal.type("exit\n");
    EXPECT_EQ(terminal.exitStatus(), 0);
}

TEST_F(Prompt, endsAtSignals) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        for (const std::string& typed :
             {std::string("\n"), std::string("Select 1 +"), endlessQuery + std::string("\n")}) {
            Terminal terminal(home_.path().toStdString(), {ORVANE_EXAMPLE_DATA "/cities.shp"});
            terminal.readUntil("orvane> ");
            terminal.type(typed);
            terminal.readUntil(typed.size() > 20 ? "0 rows" : typed.substr(typed.size() - 1));
            terminal.signal(signal);
            EXPECT_EQ(terminal.exitStatus(), 128 + signal) << typed;
            EXPECT_TRUE(terminal.isInLineMode()) << typed;
        }
    }
}

TEST_F(Prompt, endsAtCtrlDWheneverItIsTyped) {
    terminal_.type("\x04");
    EXPECT_EQ(terminal_.exitStatus(), 0);
    for (int delay = 0; delay < 300; delay += 30) {
        Terminal early(home_.path().toStdString(), {});
        std::this_thread::sleep_for(milliseconds(delay));
        early.type("\x04");
        EXPECT_EQ(early.exitStatus(), 0) << delay << " ms after the start";
    }
    Terminal busy(home_.path().toStdString(),
                  {ORVANE_EXAMPLE_DATA "/cities.shp", ORVANE_EXAMPLE_DATA "/countries.gpkg"});
    busy.readUntil("orvane> ");
    busy.type("Select Count(*) As n From cities a, countries b Where a.population + b.pop = -1;\n");
    busy.readUntil("-1;");
    busy.type("\x04"); // while the statement runs
    busy.readUntil("\r\n0\r\n");
    EXPECT_EQ(busy.exitStatus(), 0);
}

TEST_F(Prompt, showsLongResultsInThePager) {
    const auto lines = [this](const char* pager) {
        Terminal terminal(home_.path().toStdString(), {ORVANE_EXAMPLE_DATA "/countries.gpkg"}, pager);
        terminal.readUntil("orvane> ");
        terminal.type("Select fid As number From countries Order By 1;\n");
        terminal.readUntil("By 1;");
        std::string shown = terminal.readUntil("orvane> ");
        terminal.type("Select 'short' As word;\n");
        terminal.readUntil("word;");
        shown += terminal.readUntil("\r\nshort\r\n"); // not paged
        terminal.type(".quit\n");
        EXPECT_EQ(terminal.exitStatus(), 0);
        return shown;
    };
    EXPECT_THAT(lines("sed 's/^/paged:/'"), HasSubstr("paged:   177\r\n"));
    EXPECT_THAT(lines("head -n 4"), testing::Not(HasSubstr("177")));
    // Nothing is lost with a pager that is broken, at once or later.
    for (const char* broken : {"no-such-pager", "false", "head -n 90 >/dev/null; exit 3", "kill -9 $$"}) {
        EXPECT_THAT(lines(broken), testing::ContainsRegex("     1\r\n(.|\r|\n)*   177\r\n")) << broken;
    }
    EXPECT_THAT(lines(""), HasSubstr("   177\r\n"));
}

TEST_F(Prompt, leavesCtrlCToThePager) {
    Terminal terminal(home_.path().toStdString(), {ORVANE_EXAMPLE_DATA "/countries.gpkg"},
                      "trap '' INT; sleep 3; sed 's/^/paged:/'"); // longer than a statement may take to stop
    terminal.readUntil("orvane> ");
    terminal.type("Select fid As number From countries Order By 1;\n");
    terminal.readUntil("By 1;");
    std::this_thread::sleep_for(milliseconds(500));
    terminal.type("\x03");
    terminal.readUntil("paged:   177\r\n");
    terminal.readUntil("orvane> ");
    terminal.type(".quit\n");
    EXPECT_EQ(terminal.exitStatus(), 0);
}

TEST_F(Prompt, keepsAStatementOfSeveralLinesAsOneEntryOfTheHistory) {
    terminal_.type("Select 1 As first, -- the first\n2 As second\n;\n"); // the end of the comment counts
    terminal_.readUntil("\r\n    1 |      2\r\n");
    terminal_.type("Select 3\nAs third\n");
    terminal_.readUntil("As third\r\n   ...> ");
    terminal_.type("\x03"); // gives it up
    terminal_.readUntil("orvane> ");
    terminal_.type(upKey + std::string(";\n"));
    terminal_.readUntil("\r\n    3\r\n");

    Terminal again(home_.path().toStdString(),
                   {}); // the first one has not ended: it may never do so properly
    again.readUntil("orvane> ");
    again.type(std::string(upKey) + upKey + upKey); // the third with and without its end
    again.type("\x7f\x7f"                           // over the semicolon to the line before
               "0;\n");
    again.readUntil("\r\nfirst | second0\r\n");
    again.type(".quit\n");
    EXPECT_EQ(again.exitStatus(), 0);
}

TEST_F(Prompt, showsNamesThatATerminalWouldObey) {
    const QString path = home_.filePath(QStringLiteral("a\u202E.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("na\u202Eme,na\u2066\n1,2\n");
    file.close();
    Terminal terminal(home_.path().toStdString(), {path.toStdString(), "-Fcsv"});
    terminal.readUntil("orvane> ");
    const auto shown = [&terminal](const char* keys, const char* end) {
        terminal.type(keys);
        const std::string text = terminal.readUntil(end);
        EXPECT_THAT(text,
                    testing::AllOf(testing::Not(HasSubstr("\u202E")), testing::Not(HasSubstr("\u2066"))));
    };
    shown(".tables\n", "a<U+202E>  1  ");
    shown(".schema\n", "  na<U+202E>me  Integer\r\n  na<U+2066>  Integer\r\n");
    shown("Select Char(8238) & 'b' As t;\n", "\r\n<U+202E>b\r\n");
    shown("Select na\t", "na<U+202E>me  ");
    shown("\x15.close a\t\n", "\"a\""); // up to where it can be seen
}

TEST_F(Prompt, keepsTheHistoryForItsOwnerAlone) {
    const QByteArray directory = home_.filePath(QStringLiteral("orvane")).toUtf8();
    const QByteArray history = directory + "/history";
    const QByteArray target = home_.filePath(QStringLiteral("target")).toUtf8();
    const auto runsWith = [&](const QByteArray& content) {
        QFile file(QString::fromUtf8(history));
        if (!content.isEmpty() && file.open(QIODevice::WriteOnly)) {
            file.write(content);
            file.close();
            ::chmod(history, 0666);
        }
        Terminal terminal(home_.path().toStdString(), {});
        terminal.readUntil("orvane> ");
        terminal.type(upKey + std::string(upKey) + "\x15" + "6 * 7;\n"); // what is there can be called up
        terminal.readUntil("\r\n   42\r\n");
        terminal.type(".quit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << content.left(100).constData();
    };
    const auto modeOf = [](const QByteArray& path) {
        struct stat status {};
        return ::lstat(path, &status) == 0 ? status.st_mode : 0;
    };
    const QByteArray start("_HiStOrY_V2_\n");
    for (const QByteArray& content :
         {QByteArray(), QByteArray("no history\n"), start + "6\\0407\n", start + "\xFF\\377\\\n\\",
          start + QByteArray(1000000, 'a'), start + QByteArray(3, '\0') + "\n", QByteArray(1000, '\xFF')}) {
        runsWith(content);
        EXPECT_EQ(modeOf(directory), S_IFDIR | 0700U);
        EXPECT_EQ(modeOf(history), S_IFREG | 0600U);
    }
    QFile::rename(QString::fromUtf8(history), QString::fromUtf8(target));
    ASSERT_EQ(::symlink(target, history), 0); // the user's own
    runsWith({});
    EXPECT_TRUE(S_ISLNK(modeOf(history)));
    QFile kept(QString::fromUtf8(target));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray content = kept.readAll();
    EXPECT_TRUE(content.contains("6\\040*\\0407"));
    constexpr uid_t somebody = 65534;
    if (::lchown(history, somebody, somebody) == 0) {
        ::truncate(target, 0);
        runsWith({});
        EXPECT_EQ(QFileInfo(kept).size(), 0);
    }
    ::unlink(history);
    ::mkfifo(history, 0600);
    runsWith({});
    ::unlink(history);
    ::mkdir(history, 0700);
    runsWith({});
}

TEST_F(Prompt, keepsNoPasswordInTheHistory) {
    for (const char* line :
         {".open postgresql://me:geheim@127.0.0.1:1/x", ".open PG:host=127.0.0.1 port=1 password=geheim",
          ".open postgresql://127.0.0.1:1/x?password=geheim", "Select 'me:kept@';"}) {
        terminal_.type((std::string(line) + '\n').c_str());
        terminal_.readUntil("orvane> ");
    }
    terminal_.type(".quit\n");
    EXPECT_EQ(terminal_.exitStatus(), 0);
    QFile file(home_.path() + QStringLiteral("/orvane/history"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string kept = file.readAll().toStdString();
    EXPECT_THAT(kept, HasSubstr("kept@"));
    EXPECT_THAT(kept, testing::Not(HasSubstr("geheim")));
}

TEST_F(Prompt, readsTheHistoryOfEarlierVersions) {
    const QString path = home_.path() + QStringLiteral("/orvane/history");
    terminal_.type(".quit\n");
    EXPECT_EQ(terminal_.exitStatus(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("_HiStOrY_V2_\nSelect\\0407\\040As\nseventh;\n"); // a statement in two entries
    file.close();
    Terminal later(home_.path().toStdString(), {});
    later.readUntil("orvane> ");
    later.type(std::string(upKey) + upKey + "\n" + upKey + "\n");
    later.readUntil("\r\n      7\r\n");
}

} // namespace
} // namespace orvane::shell
