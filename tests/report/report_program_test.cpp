// SPDX-License-Identifier: MIT
// kronvel-report as started from the command line: its JSON against the
// schema in docs/report.schema.json, the files it writes and the ones it only
// writes into, --strict, and the table of bad options, each refused in one line.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The rows of the machine profile table.
constexpr qsizetype kProfiles = 14;

// The -1 is no exit code that a test here expects, so a run that was never filled in cannot be
// taken for a success.
struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ProgramRun RunReport(const QStringList& arguments,
                     const std::function<void(QProcess&)>& setUp = {}) {
  QProcess program;
  if (setUp) setUp(program);
  // The environment a set-up gave, else the test's own.
  QProcessEnvironment env = program.processEnvironment().isEmpty()
                                ? QProcessEnvironment::systemEnvironment()
                                : program.processEnvironment();
  // No display is needed: the window runs offscreen whatever the environment says.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "xcb");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(KRONVEL_REPORT_PROGRAM), arguments);
  EXPECT_TRUE(program.waitForFinished(60000));
  return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
          QString::fromUtf8(program.readAllStandardError())};
}

// The schema as the package installs it.
QByteArray SchemaFromTheDocs() {
  QFile schema(QStringLiteral(KRONVEL_SOURCE_DIR "/docs/report.schema.json"));
  // If this fails the text is empty, and the validating script then stops with an exit code that
  // means neither valid nor invalid.
  EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
  return schema.readAll();
}

// Validated by the JSON Schema validator of Debian's python3-jsonschema.
constexpr const char* kValidate = R"(
import json, sys
try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is missing: scripts/setup installs it")
    sys.exit(12)
schema = json.load(open(sys.argv[1]))
document = json.load(open(sys.argv[2]))
try:
    jsonschema.Draft202012Validator.check_schema(schema)
except jsonschema.SchemaError as error:
    print("the schema is not a schema:", error.message)
    sys.exit(11)
errors = list(jsonschema.Draft202012Validator(schema).iter_errors(document))
for error in errors[:5]:
    print("/".join(map(str, error.absolute_path)) + ": " + error.message)
sys.exit(10 if errors else 0)
)";
// The script ends with 11 for a bad schema and 12 for a missing module, and Python with 1 after an
// uncaught exception. Tests that want a refusal compare with 10 exactly, so none of these can pass
// for one.
constexpr int kValid = 0;
constexpr int kInvalid = 10;

struct Validation {
  int exitCode;
  // What the script printed: at most five errors, each as the path to the value and the message.
  std::string messages;
};

// Hands the schema and the document to Python as two files in a folder that is removed on return.
Validation Validate(const QJsonObject& document) {
  QTemporaryDir dir;
  QFile schema(dir.filePath("schema.json"));
  QFile instance(dir.filePath("report.json"));
  EXPECT_TRUE(schema.open(QIODevice::WriteOnly) && instance.open(QIODevice::WriteOnly));
  schema.write(SchemaFromTheDocs());
  instance.write(QJsonDocument(document).toJson());
  // Closed before Python starts, because QFile buffers what is written and the script could
  // otherwise read files that are cut short.
  schema.close();
  instance.close();
  QProcess python;
  // Merged, so that a Python traceback on standard error also ends up in the messages.
  python.setProcessChannelMode(QProcess::MergedChannels);
  // After -c the paths arrive as sys.argv[1] and sys.argv[2], so the schema has to come first.
  python.start(QStringLiteral(KRONVEL_PYTHON),
               {"-c", kValidate, schema.fileName(), instance.fileName()});
  EXPECT_TRUE(python.waitForFinished(60000));
  return {python.exitCode(), python.readAll().toStdString()};
}

// Expects exit code 0, so an option that turns failing rows into another code, such as --strict,
// does not belong in the extra arguments.
QJsonObject ReportJson(const QStringList& more = {}) {
  const ProgramRun run = RunReport(QStringList{"--format", "json"} + more);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return document.object();
}

// Changes a value deep inside a JSON object: `path` names the keys and indices.
void Change(QJsonObject& object, const QStringList& path,
            const std::function<void(QJsonValueRef)>& change);

// toArray() and toObject() give copies, so each level changes its copy through the next level and
// assigns it back; without that the change would be lost. An empty path means the value is
// reached. For profiles, 0, traits, Change takes profiles, the array branch takes element 0, and
// the object branch calls Change again with traits.
void ChangeValue(QJsonValueRef value, QStringList path,
                 const std::function<void(QJsonValueRef)>& change) {
  if (path.isEmpty()) return change(value);
  const QString key = path.takeFirst();
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    // The index has to lie within the array, which operator[] does not extend.
    ChangeValue(array[key.toInt()], path, change);
    value = array;
  } else {
    QJsonObject object = value.toObject();
    // The key was taken off the path above, so it is put back for Change to take.
    Change(object, QStringList{key} + path, change);
    value = object;
  }
}

// The first step is a key, as a document is an object. operator[] adds a key that is missing, so a
// change can also create a field.
void Change(QJsonObject& object, const QStringList& path,
            const std::function<void(QJsonValueRef)>& change) {
  QStringList rest = path;
  const QString key = rest.takeFirst();
  ChangeValue(object[key], rest, change);
}

TEST(ReportProgramTest, JsonFollowsItsSchema) {
  const QJsonObject document = ReportJson();
  const Validation validation = Validate(document);
  EXPECT_EQ(validation.exitCode, kValid) << validation.messages;
  EXPECT_THAT(document["program"]["version"].toString().toStdString(), StartsWith("2."));

  const QJsonObject failures =
      ReportJson({"--failures", "--profile", "y2k-ready", "--profile", "chip-century"});
  const Validation failuresOnly = Validate(failures);
  EXPECT_EQ(failuresOnly.exitCode, kValid) << failuresOnly.messages;
  // The profiles are listed in the order of the command line.
  EXPECT_EQ(failures["settings"]["profiles"].toArray(), (QJsonArray{"y2k-ready", "chip-century"}));
  EXPECT_TRUE(failures["settings"]["failuresOnly"].toBool());
  EXPECT_FALSE(failures["settings"]["strict"].toBool());
  // Without --profile the report covers every machine.
  EXPECT_EQ(document["profiles"].toArray().size(), kProfiles);
}

// A document as --machine host writes it (the computer named, its firmware's
// fields as traits, rows not run) follows the same schema; the virtual PC
// that runs it has no validator.
TEST(ReportProgramTest, AHostsDocumentFollowsTheSchemaToo) {
  QJsonObject document = ReportJson({"--profile", "at"});
  document["machine"] = "ACME Model 5, BIOS A07";
  Change(document, {"settings", "machine"}, [](QJsonValueRef v) { v = "host"; });
  Change(document, {"profiles", "0", "traits"}, [](QJsonValueRef v) {
    v = QJsonObject{{"sys_vendor", "ACME"}, {"product_name", "Model 5"}, {"bios_version", "A07"}};
  });
  Change(document, {"profiles", "0", "rows", "29"}, [](QJsonValueRef v) {
    QJsonObject row = v.toObject();
    row["notRun"] = true;
    row["failed"] = false;
    row["checks"] = QJsonObject{
        {"dos", QJsonObject{{"verdict", "not-checked"},
                            {"reason", "not run on the host: it switches the computer off"},
                            {"reasonCode", "not-run-on-host"}}},
        {"rtc", QJsonObject{{"verdict", "not-checked"}}},
        {"bios", QJsonObject{{"verdict", "not-checked"}}},
        {"restore", QJsonObject{{"verdict", "not-checked"}}}};
    v = row;
  });
  Change(document, {"profiles", "0", "verdicts", "0"}, [](QJsonValueRef v) {
    QJsonObject verdict = v.toObject();
    verdict["notRun"] = "not run on the host: it switches the computer off";
    v = verdict;
  });
  const Validation validation = Validate(document);
  EXPECT_EQ(validation.exitCode, kValid) << validation.messages;
  const QJsonObject emulated = ReportJson({"--profile", "at"});
  EXPECT_EQ(emulated["settings"]["machine"].toString(), "emulated");

  QJsonObject wrongTrait = document;
  Change(wrongTrait, {"profiles", "0", "traits"}, [](QJsonValueRef v) {
    v = QJsonObject{{"serial", "123"}};
  });
  EXPECT_EQ(Validate(wrongTrait).exitCode, kInvalid);
}

// The schema is strict enough to catch a document that breaks it.
struct BrokenDocument {
  const char* name;
  QStringList path;  // to the value changed; empty for the document itself
  std::function<void(QJsonValueRef)> change;
};

TEST(ReportProgramTest, TheSchemaRefusesDocumentsThatBreakIt) {
  const QJsonObject good = ReportJson();
  const BrokenDocument cases[] = {
      {.name = "a verdict that is none of the three",
       .path = {"profiles", "0", "rows", "0", "checks", "rtc", "verdict"},
       .change = [](QJsonValueRef v) { v = "maybe"; }},
      {.name = "a fail without its reason",
       .path = {"profiles", "0", "rows", "0", "checks", "rtc"},
       .change =
           [](QJsonValueRef v) {
             QJsonObject check = v.toObject();
             check["verdict"] = "fail";
             check.remove("reason");
             v = check;
           }},
      {.name = "a field the schema does not describe",
       .path = {"profiles", "0", "rows", "0"},
       .change =
           [](QJsonValueRef v) {
             QJsonObject row = v.toObject();
             row["note"] = "extra";
             v = row;
           }},
      {.name = "a power-off row with the window's options",
       .path = {"profiles", "0", "rows", "29"},
       .change =
           [](QJsonValueRef v) {
             QJsonObject row = v.toObject();
             row["changeDosDate"] = true;
             v = row;
           }},
      {.name = "a trait value no machine has",
       .path = {"profiles", "0", "traits", "century"},
       .change = [](QJsonValueRef v) { v = "battery"; }},
      {.name = "a reason without its code",
       .path = {"profiles", "0", "rows", "0", "checks", "rtc"},
       .change =
           [](QJsonValueRef v) {
             QJsonObject check = v.toObject();
             check.remove("reasonCode");
             v = check;
           }},
      {.name = "a date as text",
       .path = {"profiles", "0", "rows", "0", "checks", "rtc", "shownAt"},
       .change = [](QJsonValueRef v) { v = "1900-01-01 00:00:10"; }},
      {.name = "a failing verdict that does not say what goes wrong",
       .path = {"profiles", "0", "verdicts", "0"},
       .change =
           [](QJsonValueRef v) {
             QJsonObject verdict = v.toObject();
             verdict.remove("failure");
             v = verdict;
           }},
  };
  ASSERT_EQ(good["profiles"][0]["rows"][0]["checks"]["rtc"]["verdict"], "fail");
  ASSERT_EQ(good["profiles"][0]["verdicts"][0]["survives"], false);
  ASSERT_EQ(good["profiles"][0]["rows"][29]["kind"], "power-off");
  for (const BrokenDocument& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject broken = good;
    Change(broken, c.path, c.change);
    EXPECT_EQ(Validate(broken).exitCode, kInvalid);
  }
}

// No report begins with this text, so a file that still holds it was not written over.
constexpr const char* kOldReport = "an older report";

// The file is closed on return, which writes out the buffered text before the program is started.
bool WriteOldReport(const QString& path) {
  QFile old(path);
  return old.open(QIODevice::WriteOnly) && old.write(kOldReport) > 0;
}

TEST(ReportProgramTest, ThePageIsWrittenWholeOverTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.html");
  ASSERT_TRUE(WriteOldReport(path));
  const ProgramRun run = RunReport({"--format", "html", "--output", path, "--profile", "at"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // With a file named, nothing goes to standard output.
  EXPECT_EQ(run.out, "");
  QFile page(path);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray html = page.readAll();
  EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
  // The closing tag shows that the page was not cut short.
  EXPECT_TRUE(html.trimmed().endsWith("</html>"));
  // Hidden files are listed too, as the name of a temporary file may start with a dot.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.html"})
      << "no temporary file left beside it";
}

TEST(ReportProgramTest, AReportThatCannotBeWrittenSaysSoInOneLine) {
  QTemporaryDir dir;
  // The folder does not exist, so opening the file fails whatever rights the user has.
  const QString path = dir.filePath("no-such-folder/report.txt");
  const ProgramRun run = RunReport({"--output", path, "--profile", "at"});
  // 3 is a report that could not be written, apart from 1 for a failed check under --strict and 2
  // for a bad command line.
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_THAT(run.err.toStdString(), HasSubstr(path.toStdString()));
}

// What the file at a path is, as the system knows it.
struct FileIdentity {
  // Device and inode together name a file whatever its path, so a new file renamed over an old one
  // shows, though the name is the same.
  dev_t device = 0;
  ino_t inode = 0;
  mode_t type = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity IdentityOf(const QString& path) {
  // lstat looks at a link itself and not at what it points to. The struct starts zeroed, so a
  // failed call gives an identity of zeros.
  struct stat file {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &file), 0) << path.toStdString();
  // The mask keeps the kind of file and drops the permission bits, which are not compared.
  return {file.st_dev, file.st_ino, static_cast<mode_t>(file.st_mode & S_IFMT)};
}

// A FIFO is written into as it is: it stays a FIFO, and its reader gets the report.
TEST(ReportProgramTest, AFifoIsWrittenIntoNotReplaced) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const FileIdentity before = IdentityOf(path);
  // Open for reading and writing: the program's open never waits for a reader,
  // and the one profile's report fits in the pipe.
  const int fifo = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  // The program has ended before anything is read, so the whole report waits in the pipe.
  const ProgramRun run = RunReport({"--output", path, "--profile", "at"});
  std::string got;
  char buffer[4096];
  // The test holds a writing end itself, so there is no end of file to wait for. Once the pipe is
  // empty the non-blocking read gives -1, and the loop ends.
  for (ssize_t n; (n = ::read(fifo, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  ::close(fifo);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_THAT(got, StartsWith("Rollover tests on 1 machine profile"));
  EXPECT_THAT(got, HasSubstr(" rows failed\n"));
  EXPECT_EQ(IdentityOf(path), before);
  // QDir::System is needed for a FIFO to be listed at all.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::System | QDir::Files | QDir::Hidden),
            QStringList{"report.fifo"})
      << "no temporary file beside it";
}

TEST(ReportProgramTest, ADashIsStandardOutput) {
  QTemporaryDir dir;
  // The program works in an empty folder, so a file named - would turn up there.
  const ProgramRun run = RunReport({"--output", "-", "--profile", "at"},
                                   [&](QProcess& p) { p.setWorkingDirectory(dir.path()); });
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("Rollover tests")) << run.out.left(200).toStdString();
  EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no file named -";
}

// A link to a regular file stays a link; the file it names gets the report.
TEST(ReportProgramTest, ALinkKeepsPointingAtTheReplacedFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath("report.txt");
  const QString link = dir.filePath("latest.txt");
  ASSERT_TRUE(WriteOldReport(target));
  // QFile::link takes the target first and the new link second.
  ASSERT_TRUE(QFile::link(target, link));
  const ProgramRun run = RunReport({"--output", link, "--profile", "at"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
  QFile report(target);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_TRUE(report.readAll().startsWith("Rollover tests"));
  // The link and its target, with no temporary file beside them.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}

// A Linux device on which a write fails with "No space left on device".
constexpr const char* kFull = "/dev/full";

// The full device is written into, never replaced, and the cause is named.
TEST(ReportProgramTest, AFullDeviceNamesTheCause) {
  // Renaming a finished file over the path would change what stands there, so the identity is
  // taken before the run and compared after it.
  const FileIdentity before = IdentityOf(kFull);
  // Makes sure that the path is the character device and not a plain file, which would simply take
  // the report.
  ASSERT_EQ(before.type, static_cast<mode_t>(S_IFCHR));
  const ProgramRun run = RunReport({"--output", kFull, "--profile", "at"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_THAT(run.err.toStdString(), HasSubstr("cannot write /dev/full: No space left on device"));
  EXPECT_EQ(IdentityOf(kFull), before);
}

// Standard output on a full device: whatever was asked, exit 3 with the cause.
TEST(ReportProgramTest, AFullStandardOutputNamesTheCause) {
  // Help, version and the list of profiles are printed like a report, so a failed write must be
  // noticed for them too.
  const std::vector<QStringList> commands{
      {"--help"}, {"--version"}, {"--list-profiles"}, {"--profile", "at"}};
  for (const QStringList& arguments : commands) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    // Standard output goes to the device, so nothing of it can be read back here, and only the
    // exit code and standard error are checked.
    const ProgramRun run = RunReport(
        arguments, [](QProcess& p) { p.setStandardOutputFile(kFull, QIODevice::Append); });
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_THAT(run.err.toStdString(), HasSubstr("standard output: No space left on device"));
  }
}

// A file system with no room for the report (here: a limit on the size of
// the program's files): the cause is named, the old report stays, and no
// temporary file is left.
TEST(ReportProgramTest, AFileThatDoesNotFitNamesTheCauseAndKeepsTheOldOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.json");
  ASSERT_TRUE(WriteOldReport(path));
  // The JSON of every profile has to be longer than the 4096 bytes allowed below, or the limit
  // would not be met.
  const ProgramRun run = RunReport({"--format", "json", "--output", path}, [](QProcess& p) {
    // Runs in the child process before the program is loaded, so the limit holds for the program
    // and not for the test. The limit and the ignored signal both stay in force when the program
    // takes over the process.
    p.setChildProcessModifier([] {
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the program
    });
  });
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_THAT(run.err.toStdString(), HasSubstr(path.toStdString() + ": File too large"));
  // The message must keep the first cause and not report that the writing was then called off.
  EXPECT_THAT(run.err.toStdString(), ::testing::Not(HasSubstr("canceled")));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), kOldReport);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.json"});
}

// Started with these exact bytes as its arguments (QProcess would pass text):
// the exit code and what it said on stderr.
ProgramRun RunReportWithBytes(const std::vector<std::string>& arguments) {
  QTemporaryFile err;
  EXPECT_TRUE(err.open());
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(QFile::encodeName(err.fileName()).constData(), O_WRONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(fd, STDERR_FILENO);
    ::dup2(null, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(KRONVEL_REPORT_PROGRAM)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execv(KRONVEL_REPORT_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, QString::fromUtf8(err.readAll())};
}

// The names in a folder, as bytes.
std::vector<std::string> NamesIn(const QString& folder) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(QFile::encodeName(folder).constData());
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(entries);
  return names;
}

struct OddName {
  const char* name;
  std::string bytes;
};

void PrintTo(const OddName& c, std::ostream* os) {
  *os << c.name;
}

class OddOutputName : public ::testing::TestWithParam<OddName> {};

// A file name is bytes: any the file system takes is written under exactly
// that name (none re-encoded, none too long for its temporary file), with
// nothing left beside it.
TEST_P(OddOutputName, IsWrittenUnderExactlyThatName) {
  const OddName& c = GetParam();
  QTemporaryDir dir;
  const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + c.bytes;
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing it" : "new");
    const ProgramRun run = RunReportWithBytes({"--output", path, "--profile", "at"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{c.bytes});
    std::ifstream written(path, std::ios::binary);
    std::string head(14, '\0');
    written.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, "Rollover tests");
  }
}

std::string Accented(std::size_t bytes) {
  std::string name;
  while (name.size() + 2 <= bytes) name += "\xc3\xa9";  // U+00E9
  return name + std::string(bytes - name.size(), 'e');
}

INSTANTIATE_TEST_SUITE_P(ReportProgramTest, OddOutputName,
                         ::testing::Values(OddName{"NotUtf8", "r\xff.html"},
                                           OddName{"Latin1", "r\xe9sum\xe9.txt"},
                                           OddName{"Bytes245", std::string(245, 'r')},
                                           OddName{"Bytes251", std::string(251, 'r')},
                                           OddName{"Bytes255", std::string(255, 'r')},
                                           OddName{"Accented255", Accented(255)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run killed while writing leaves its hidden temporary file: the next run
// into that folder removes it, but none of another program's, nor one that a
// run still writes (it holds its lock).
TEST(ReportProgramTest, ATemporaryFileLeftByAKilledRunGoesAtTheNextRun) {
  QTemporaryDir dir;
  const QString left = dir.filePath(".report.html.Ab3dE9.kronvel-report.tmp");
  const QString writing = dir.filePath(".other.txt.x1Y2z3.kronvel-report.tmp");
  const QString foreign = dir.filePath(".report.html.Ab3dE9.tmp");
  for (const QString& path : {left, writing, foreign}) ASSERT_TRUE(WriteOldReport(path));
  const int held = ::open(QFile::encodeName(writing).constData(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ProgramRun run = RunReport({"--output", dir.filePath("new.txt"), "--profile", "at"});
  ::close(held);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(left));
  EXPECT_TRUE(QFile::exists(writing)) << "a run that still writes keeps its file";
  EXPECT_TRUE(QFile::exists(foreign)) << "not a name of ours";
  EXPECT_TRUE(QFile::exists(dir.filePath("new.txt")));
}

// Replaced, a report keeps the permissions the user gave the old one.
TEST(ReportProgramTest, AReplacedReportKeepsItsPermissions) {
  for (const mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    ASSERT_TRUE(WriteOldReport(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    const ProgramRun run = RunReport({"--output", path, "--profile", "at"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, mode);
  }
}

// `--output /dev/stdout >> log`: the report is appended to the log, which
// stays the same file.
TEST(ReportProgramTest, StandardOutputByItsNameAppendsToTheLog) {
  QTemporaryDir dir;
  const QString log = dir.filePath("log");
  ASSERT_TRUE(WriteOldReport(log));
  const FileIdentity before = IdentityOf(log);
  const ProgramRun run =
      RunReport({"--output", "/dev/stdout", "--profile", "at"},
                [&](QProcess& p) { p.setStandardOutputFile(log, QIODevice::Append); });
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(IdentityOf(log), before);
  QFile appended(log);
  ASSERT_TRUE(appended.open(QIODevice::ReadOnly));
  EXPECT_TRUE(appended.readAll().startsWith(QByteArray(kOldReport) + "Rollover tests"));
}

struct BadCommandLine {
  const char* name;
  QStringList arguments;
  std::vector<const char*> named;  // what the one line must say
};

// GoogleTest finds this function through the argument's namespace and prints the case's name in
// place of the bytes of the struct.
void PrintTo(const BadCommandLine& c, std::ostream* os) {
  *os << c.name;
}

// Empty, as the parameter carries all that a case needs.
class BadOption : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadOption, IsRefusedInOneLineNamingItAndWhatIsAcceptedWithExitCode2) {
  const ProgramRun run = RunReport(GetParam().arguments);
  EXPECT_EQ(run.exitCode, 2);
  // The refusal goes to standard error alone, so whatever reads the report gets no text that is
  // not one.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_THAT(run.err.toStdString(), StartsWith("kronvel-report: "));
  for (const char* part : GetParam().named) EXPECT_THAT(run.err.toStdString(), HasSubstr(part));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadOption,
    ::testing::Values(
        BadCommandLine{"UnknownOption", {"--colour"}, {"'--colour'", "--format, --output"}},
        BadCommandLine{"UnknownShortOption", {"-x"}, {"'-x'", "--profile"}},
        BadCommandLine{"UnknownOptionWithValue", {"--colour=red"}, {"'--colour'"}},
        BadCommandLine{"UnknownFormat", {"--format", "xml"}, {"'xml'", "text, json or html"}},
        BadCommandLine{"FormatWithoutValue", {"--format"}, {"--format", "text, json or html"}},
        BadCommandLine{"ABadFormatBeforeAGoodOne",
                       {"--format", "txt", "--format", "json"},
                       {"unknown format 'txt'", "text, json or html"}},
        BadCommandLine{"AnEmptyFormatBeforeAGoodOne",
                       {"--format", "", "--format", "text"},
                       {"unknown format ''", "text, json or html"}},
        BadCommandLine{"EveryBadFormatNamed",
                       {"--format", "xml", "--format", "html", "--format", "pdf"},
                       {"unknown formats 'xml', 'pdf'"}},
        BadCommandLine{"AnEmptyOutputBeforeAGoodOne",
                       {"--output", "", "--output", "report.txt"},
                       {"--output needs a file name"}},
        BadCommandLine{
            "UnknownProfile", {"--profile", "pc-xt"}, {"'pc-xt'", "at, early-at, post-repair"}},
        BadCommandLine{"OneUnknownProfileOfTwo",
                       {"--profile", "at", "--profile", "AT"},
                       {"'AT'", "y2k-ready"}},
        BadCommandLine{
            "ProfileWithoutName", {"--profile"}, {"--profile", "one of at, early-at, post-repair"}},
        BadCommandLine{"EmptyOutput", {"--output", ""}, {"--output needs a file name"}},
        BadCommandLine{"ValueForAFlag", {"--strict=yes"}, {"--strict", "takes no value"}},
        BadCommandLine{"AnArgument", {"A"}, {"'A'", "only options"}},
        BadCommandLine{
            "ANarrowWidth", {"--width", "39"}, {"--width '39'", "a number of columns, 40 or more"}},
        BadCommandLine{"AWidthInWords", {"--width", "wide"}, {"'wide'", "40 or more"}},
        BadCommandLine{"AWidthWithoutValue", {"--width"}, {"--width", "a number of columns"}},
        BadCommandLine{"AnArgumentAfterTheOptions", {"--strict", "--", "--help"}, {"'--help'"}}),
    [](const auto& info) { return std::string{info.param.name}; });

struct StrictCase {
  const char* name;
  QStringList arguments;
  int exitCode;
};

// Profile at has failing rows, so its report ends with 0 or 1 by --strict alone. In the last case
// it comes after y2k-ready, so a fail in a later profile has to count as well, and in JSON as in
// text.
TEST(ReportProgramTest, StrictExitsWith1OnlyWhenACheckFailed) {
  const StrictCase cases[] = {
      {.name = "fails without --strict", .arguments = {"--profile", "at"}, .exitCode = 0},
      {.name = "fails with --strict", .arguments = {"--profile", "at", "--strict"}, .exitCode = 1},
      {.name = "one failing profile among others",
       .arguments = {"--profile", "y2k-ready", "--profile", "at", "--strict", "--format", "json"},
       .exitCode = 1},
  };
  for (const StrictCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunReport(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_FALSE(run.out.isEmpty()) << "the report is written all the same";
  }
}

// The longest line of a text.
qsizetype Widest(const QString& text) {
  qsizetype widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, line.size());
  return widest;
}

// What the program printed on a terminal of `columns` (0: one that does not
// know its size), with COLUMNS set as given (nullptr: not set).
struct TerminalRun {
  int exitCode = -1;
  QString shown;  // standard output and standard error as the terminal got them
};

TerminalRun RunOnATerminal(const QStringList& arguments, unsigned short columns,
                           const char* columnsVariable) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> args{KRONVEL_REPORT_PROGRAM};
  for (const QString& argument : arguments) args.push_back(argument.toStdString());
  std::vector<std::string> env{"QT_QPA_PLATFORM=xcb", "XDG_STATE_HOME=/nonexistent",
                               "LANG=C.UTF-8"};
  if (columnsVariable) env.push_back(std::string("COLUMNS=") + columnsVariable);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : env) envp.push_back(variable.data());
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  EXPECT_GT(child, 0);
  if (child < 0) return {};
  std::string shown;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      shown.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the child has closed its side
    }
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The terminal ends each line with a carriage return before the line feed.
  std::erase(shown, '\r');
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromStdString(shown)};
}

struct WidthCase {
  const char* name;
  QStringList arguments;
  unsigned short columns;       // the terminal's; 0: it does not know
  const char* columnsVariable;  // COLUMNS, or nullptr
  qsizetype widest;             // no line is longer
  qsizetype wider;              // and some line is longer than this
};

// On a terminal the report takes its width: the terminal's own size, else
// COLUMNS; --width before both. Nothing else goes to the terminal on virtual
// time: no progress.
TEST(ReportProgramTest, OnATerminalTheReportTakesItsWidth) {
  const WidthCase cases[] = {
      {.name = "an 80-column terminal",
       .arguments = {},
       .columns = 80,
       .columnsVariable = nullptr,
       .widest = 80,
       .wider = 75},
      {.name = "its size before COLUMNS",
       .arguments = {},
       .columns = 120,
       .columnsVariable = "80",
       .widest = 120,
       .wider = 100},
      {.name = "COLUMNS where it knows no size",
       .arguments = {},
       .columns = 0,
       .columnsVariable = "100",
       .widest = 100,
       .wider = 84},
      {.name = "--width before the terminal",
       .arguments = {"--width", "160"},
       .columns = 80,
       .columnsVariable = nullptr,
       .widest = 160,
       .wider = 120},
      {.name = "summary",
       .arguments = {"--summary"},
       .columns = 80,
       .columnsVariable = nullptr,
       .widest = 80,
       .wider = 70},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalRun run = RunOnATerminal(c.arguments, c.columns, c.columnsVariable);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.shown.startsWith("Rollover tests on ")) << run.shown.left(300).toStdString();
    EXPECT_FALSE(run.shown.contains(u'\x1b')) << "no progress on virtual time";
    const qsizetype widest = Widest(run.shown);
    EXPECT_LE(widest, c.widest);
    EXPECT_GT(widest, c.wider);
  }
}

// Elsewhere the text is 160 columns wide, whatever COLUMNS says, unless
// --width says otherwise; a file that --output names is no terminal.
TEST(ReportProgramTest, OffATerminalTheTextIs160ColumnsUnlessAsked) {
  auto withColumns = [](QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("COLUMNS", "80");
    program.setProcessEnvironment(env);
  };
  const qsizetype piped = Widest(RunReport({}, withColumns).out);
  EXPECT_LE(piped, 160);
  EXPECT_GT(piped, 120);
  EXPECT_LE(Widest(RunReport({"--width", "80"}).out), 80);

  QTemporaryDir dir;
  const QString path = dir.filePath("report.txt");
  EXPECT_EQ(RunOnATerminal({"--output", path}, 80, nullptr).exitCode, 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_GT(Widest(QString::fromUtf8(file.readAll())), 120);
}

TEST(ReportProgramTest, TheHelpFits80ColumnsAndDashHIsHelp) {
  const ProgramRun help = RunReport({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_LE(Widest(help.out), 80) << help.out.toStdString();
  const ProgramRun h = RunReport({"-h"});
  EXPECT_EQ(h.exitCode, 0);
  EXPECT_EQ(h.out, help.out);
  EXPECT_THAT(help.out.toStdString(), HasSubstr("-h, --help"));
}

// A refusal of --machine host names the option the user gave, not the
// window program's variable. The system clock asked for as writable by a
// user who may not set it is refused before any device is opened.
TEST(ReportProgramTest, AHostRefusalSpeaksOfTheMachineOption) {
  const ProgramRun run = RunReport({"--machine", "host"}, [](QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRONVEL_MACHINE", "machine=host,system-clock=writable");
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] {
      // Nobody, without the capability to set the clock, even where the tests run as root.
      constexpr uid_t kNobody = 65534;
      if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    });
  });
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_THAT(run.err.toStdString(), StartsWith("kronvel-report: --machine host: "));
  EXPECT_THAT(run.err.toStdString(), ::testing::Not(HasSubstr("KRONVEL_MACHINE: machine=host")));
  EXPECT_THAT(run.err.toStdString(), HasSubstr("CAP_SYS_TIME"));
}

TEST(ReportProgramTest, ListsProfilesAndSaysHowItIsUsed) {
  const ProgramRun list = RunReport({"--list-profiles"});
  EXPECT_EQ(list.exitCode, 0);
  // Drops the empty piece after the last newline, which would count as one more profile.
  const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
  // ASSERT, since front() and back() below need a list that is not empty.
  ASSERT_EQ(lines.size(), kProfiles);
  // The space ends the name, so a longer name that begins with "at" does not match.
  EXPECT_THAT(lines.front().toStdString(), StartsWith("at "));
  EXPECT_THAT(lines.back().toStdString(), StartsWith("y2k-ready "));

  const ProgramRun help = RunReport({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--format", "--output", "--profile", "--strict", "--list-profiles", "--version"}) {
    EXPECT_THAT(help.out.toStdString(), HasSubstr(option));
  }
  const ProgramRun version = RunReport({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Only the major version is fixed here, so a new minor version does not break the test.
  EXPECT_THAT(version.out.toStdString(), StartsWith("kronvel-report 2."));
}

// The manual page's source names every option --help lists and every profile.
TEST(ReportProgramTest, TheManualPageNamesEveryOptionAndProfile) {
  QFile page(QStringLiteral(KRONVEL_SOURCE_DIR "/docs/man/kronvel-report.1.scd"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const std::string text = page.readAll().toStdString();
  const QString help = RunReport({"--help"}).out;
  int options = 0;
  for (const QString& line : help.split('\n')) {
    // "  -h, --help", "      --format FORMAT": an option's line, not its help's second.
    static const QRegularExpression kOption(R"(^ {2,6}(?:-\w, )?(--[\w-]+))");
    const QRegularExpressionMatch match = kOption.match(line);
    if (!match.hasMatch()) continue;
    ++options;
    const std::string option = match.captured(1).toStdString();
    EXPECT_THAT(text, HasSubstr("*" + option + "*")) << option;
  }
  EXPECT_GE(options, 10);
  for (const QString& line : RunReport({"--list-profiles"}).out.split('\n', Qt::SkipEmptyParts)) {
    const std::string profile = line.section(' ', 0, 0).toStdString();
    EXPECT_THAT(text, HasSubstr("*" + profile + "*")) << profile;
  }
}

}  // namespace
