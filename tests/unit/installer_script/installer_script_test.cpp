// The kit's installer script: what it records, the dependency lists it writes,
// the read-only package questions, and the failures a test can ask for.
#include "child_process.h"
#include "scratch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A copy of the script and its package lists in a scratch folder, with stand-in
// package tools beside it. Each stand-in notes its arguments in tools.log; the
// ones that would change the host also leave a "changed" marker.
class Kit
{
public:
    // shell: "bash" runs the script as the pre-install menu does (/bin/bash and the
    // script as its argument); anything else runs it as a program, so its first
    // line picks the shell, as for every other caller.
    explicit Kit(const char *shell) : shell_(shell)
    {
        // The script, its component-orim tree and everything it writes live in one scratch folder,
        // which run() makes the working directory.
        fs::copy_file(fs::path(ORIM_KIT_DIR) / "orim-installer.sh",
                      folder_.at("orim-installer.sh"));
        fs::copy(fs::path(ORIM_KIT_DIR) / "component-orim", folder_.at("component-orim"),
                 fs::copy_options::recursive);
        // run() puts tools/ first on PATH so these scripts answer instead of the host's package
        // tools; the log and changed paths are written into each of them as absolute paths.
        fs::create_directory(folder_.at("tools"));
        std::string log = folder_.at("tools.log");
        std::string changed = folder_.at("changed");
        // dpkg-query -W -f=${Status} NAME: installed when NAME is in installed.txt.
        tool("dpkg-query",
             "if [ \"$1\" != -W ]; then : > '" + changed +
                 "'; exit 64; fi\n"
                 "eval \"name=\\${$#}\"\n"
                 "if grep -qx \"$name\" '" +
                 folder_.at("installed.txt") +
                 "'; then\n"
                 "  printf 'install ok installed'; exit 0; fi\n"
                 "echo \"dpkg-query: no packages found matching $name\" >&2; exit 1\n",
             log);
        // Only -q is accepted; the exit status is grep's, 0 when the package is listed.
        tool("rpm",
             "case \"$1\" in -q) ;; *) : > '" + changed +
                 "'; exit 64;; esac\n"
                 "eval \"name=\\${$#}\"\n"
                 "grep -qx \"$name\" '" +
                 folder_.at("installed.txt") + "'\n",
             log);
        // Every call to a tool that could change the host marks it changed, so host_changed() is
        // true once any of them has run.
        for (const char *writer : {"apt", "apt-get", "dpkg", "dnf", "yum", "zypper", "dkms"})
            tool(writer, ": > '" + changed + "'\n", log);
        // The defaults are no installed packages and a Debian-family os-release.
        installed({});
        os_release("ID=debian\n");
    }

    // One package per line, as the dpkg-query and rpm scripts match whole lines with grep -x.
    void installed(const std::vector<std::string> &packages) const
    {
        std::string text;
        for (const std::string &package : packages)
            text += package + "\n";
        folder_.write("installed.txt", text);
    }
    void os_release(const std::string &text) const { folder_.write("os-release", text); }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };

    // An empty fail leaves ORIM_KIT_FAIL unset; otherwise it is passed on as given, a
    // comma-separated list of action names.
    Run run(const std::vector<std::string> &args, const std::string &fail = "") const
    {
        pid_t child = fork();
        if (child == 0) {
            // The script is started as ./orim-installer.sh, so the working directory must be the
            // scratch folder; exit codes 120 to 122 tell a failed setup step in the child from the
            // script's own statuses.
            if (chdir(folder_.path().c_str()) != 0)
                _exit(120);
            std::string path = folder_.at("tools") + ":/usr/bin:/bin";
            setenv("PATH", path.c_str(), 1);
            // The script reads the family from this scratch file, so the host's own os-release
            // never decides a case.
            setenv("ORIM_KIT_OS_RELEASE", folder_.at("os-release").c_str(), 1);
            // Unsetting matters: a value inherited from the test's environment would make every
            // action fail.
            if (fail.empty())
                unsetenv("ORIM_KIT_FAIL");
            else
                setenv("ORIM_KIT_FAIL", fail.c_str(), 1);
            // Standard output and error are redirected before exec, so the script inherits both
            // files.
            FILE *out = freopen(folder_.at("out.txt").c_str(), "w", stdout);
            FILE *err = freopen(folder_.at("err.txt").c_str(), "w", stderr);
            if (out == nullptr || err == nullptr)
                _exit(121);
            // With "bash", argv becomes bash ./orim-installer.sh ARGS run from /bin/bash;
            // otherwise the script is executed directly and its first line picks the interpreter.
            bool by_bash = std::string(shell_) == "bash";
            std::vector<char *> argv;
            if (by_bash)
                argv.push_back(const_cast<char *>("bash"));
            argv.push_back(const_cast<char *>("./orim-installer.sh"));
            for (const std::string &arg : args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            execv(by_bash ? "/bin/bash" : "./orim-installer.sh", argv.data());
            _exit(122);
        }
        int status = 0;
        // Any return from wait_bounded other than the child's pid gives status -1 and empty
        // output.
        if (child_process::wait_bounded(child, &status) != child)
            return {-1, "", ""};
        // Death by a signal is reported as 128 plus its number, so SIGKILL (9) reads as 137 and
        // can't be taken for a normal exit.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                scratch::read_file(folder_.at("out.txt")),
                scratch::read_file(folder_.at("err.txt"))};
    }

    std::string log() const { return scratch::read_file(folder_.at("logs/orim-installer.log")); }
    std::string tools_log() const { return scratch::read_file(folder_.at("tools.log")); }
    std::string deps_list() const { return scratch::read_file(folder_.at("deps_list.txt")); }
    bool has_deps_list() const { return scratch::exists(folder_.at("deps_list.txt")); }
    bool host_changed() const { return scratch::exists(folder_.at("changed")); }
    const scratch::Folder &folder() const { return folder_; }

private:
    // Each tool first appends its name and "$*" to the log, one line per call; the validation test
    // matches these lines against the expected question.
    void tool(const std::string &name, const std::string &body, const std::string &log) const
    {
        folder_.write("tools/" + name,
                      "#!/bin/sh\necho \"" + name + " $*\" >> '" + log + "'\n" + body, true);
    }

    const char *shell_;
    scratch::Folder folder_;
};

// Parameterized by the value stored in Kit::shell_; INSTANTIATE_TEST_SUITE_P runs every test once
// per shell.
class InstallerScript : public ::testing::TestWithParam<const char *>
{
};

// Reads the kit's own list, not the scratch copy, so tests that rewrite a scratch list still
// compare against the shipped one.
std::string package_list(const char *name)
{
    return scratch::read_file(std::string(ORIM_KIT_DIR) + "/component-orim/deps/" + name);
}

TEST_P(InstallerScript, RecordsEveryCallWithATimeStampOneArgumentPerLine)
{
    Kit kit(GetParam());
    // Six arguments, so the header must say 6; the values with blanks check that each argument is
    // logged whole.
    Kit::Run run = kit.run({"orim", "target=/home/user/my stack", "gfx=gfx942", "compo= core",
                            "nopostorim", "gpu-access=user"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string log = kit.log();
    // The header starts a line with a UTC time stamp in the form YYYY-MM-DDTHH:MM:SSZ.
    std::regex header(R"(^# \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ call with 6 argument\(s\)\n)");
    EXPECT_TRUE(std::regex_search(log, header)) << log;
    // Each argument is logged inside brackets on its own line, so the leading blank of "compo=
    // core" stays visible.
    EXPECT_NE(log.find("[orim]\n[target=/home/user/my stack]\n[gfx=gfx942]\n[compo= core]\n"
                       "[nopostorim]\n[gpu-access=user]\n"),
              std::string::npos)
        << log;
    EXPECT_NE(run.out.find("would install the Orim stack into /home/user/my stack"),
              std::string::npos);

    // A second call is appended, not written over.
    EXPECT_EQ(kit.run({"uninstall-vazire"}).status, 0);
    log = kit.log();
    EXPECT_NE(log.find("[orim]"), std::string::npos);
    EXPECT_NE(log.find("call with 1 argument(s)\n[uninstall-vazire]\n"), std::string::npos) << log;
    // Neither call ran a tool that changes the host.
    EXPECT_FALSE(kit.host_changed());
}

struct ActionCase {
    const char *name;
    std::vector<std::string> args;
    const char *fail; // its ORIM_KIT_FAIL name
};

// Each action passes as called, fails with 1 when its name is one entry of ORIM_KIT_FAIL, and
// ignores other names; "install-never" must not trigger "install", so entries match whole, not as
// prefixes.
TEST_P(InstallerScript, EveryActionSucceedsUnlessAskedToFail)
{
    const ActionCase cases[] = {
        {"stack install",
         {"orim", "target=/opt", "gfx=gfx942", "compo=core", "nopostorim"},
         "install"},
        {"driver-only install", {"vazire", "vazire-start", "gpu-access=all"}, "install"},
        {"stack and driver", {"orim", "vazire", "target=/opt"}, "install"},
        {"uninstall a stack copy",
         {"target=/opt/my copy", "gfx=all", "uninstall-orim"},
         "uninstall-orim"},
        {"uninstall the driver", {"uninstall-vazire"}, "uninstall-vazire"},
        {"install dependencies", {"deps=install-only", "orim", "graphics"}, "deps=install-only"},
        {"list dependencies", {"deps=list", "vazire"}, "deps=list"},
        {"validate dependencies", {"deps=validate", "orim"}, "deps=validate"},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh kit per case, so the log and the changed marker hold only this case's three
        // calls.
        Kit kit(GetParam());
        Kit::Run run = kit.run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        // The failure counts even when its name is not the first entry of the list.
        EXPECT_EQ(kit.run(c.args, std::string("other,") + c.fail).status, 1);
        // A named failure of another action changes nothing.
        EXPECT_EQ(kit.run(c.args, "deps=nothing,install-never").status, 0);
        std::string log = kit.log();
        EXPECT_NE(log.find("failing " + std::string(c.fail) + " as ORIM_KIT_FAIL asks"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(kit.host_changed()) << kit.tools_log();
    }
}

TEST_P(InstallerScript, RefusesCallsItDoesNotUnderstand)
{
    // Each call lacks something the script requires: an action, a known category, a target, or it
    // carries an extra word.
    const std::vector<std::string> cases[] = {
        {},
        {"bogus"},
        {"deps=list"},
        {"deps=list", "kernel"},
        {"deps=remove", "orim"},
        {"orim", "gfx=gfx942"}, // no target
        {"vazire-start"},
        {"gfx=all", "uninstall-orim"},
        {"uninstall-vazire", "extra"},
    };
    for (const std::vector<std::string> &args : cases) {
        Kit kit(GetParam());
        Kit::Run run = kit.run(args);
        // The first argument labels the failing case; the empty call is labelled "(none)".
        EXPECT_EQ(run.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(run.err, "");
        // Even a refused call is written to the log.
        EXPECT_NE(kit.log().find("usage error"), std::string::npos);
    }
}

struct ListCase {
    const char *name;
    const char *os_release;
    std::vector<std::string> categories;
    std::string expected;
};

TEST_P(InstallerScript, ListsThePackagesOfTheChosenCategoriesForTheFamily)
{
    // deb lists come from an ID or ID_LIKE of debian or ubuntu, rpm lists from rhel or fedora, and
    // an empty os-release falls back to rpm.
    const ListCase cases[] = {
        {"debian, stack", "ID=debian\n", {"orim"}, package_list("orim.deb.list")},
        {"ubuntu, driver and graphics",
         "NAME=\"Ubuntu\"\nID=ubuntu\nID_LIKE=debian\n",
         {"vazire", "graphics"},
         package_list("vazire.deb.list") + package_list("graphics.deb.list")},
        // Category order is fixed and each package appears once.
        // Category order is fixed whatever order the words come in.
        {"red hat, all three, given out of order",
         "ID=\"rhel\"\nID_LIKE=\"fedora\"\n",
         {"graphics", "orim", "vazire"},
         package_list("orim.rpm.list") + package_list("vazire.rpm.list") +
             package_list("graphics.rpm.list")},
        {"no os-release: rpm family", "", {"vazire"}, package_list("vazire.rpm.list")},
        {"os-release without a final line end",
         "NAME=Debian\nID=debian",
         {"orim"},
         package_list("orim.deb.list")},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit(GetParam());
        kit.os_release(c.os_release);
        std::vector<std::string> args = {"deps=list"};
        args.insert(args.end(), c.categories.begin(), c.categories.end());
        Kit::Run run = kit.run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(kit.deps_list(), c.expected);
        // Listing only reads files, so no tool writes a log line.
        EXPECT_EQ(kit.tools_log(), ""); // listing asks no tool
    }
}

struct LongLineCase {
    const char *name;
    std::string os_release;
    const char *list; // the family's list the stack category must give
};

// os-release is outside input: a line of a megabyte must not hide the lines
// around it, nor lose the end of its own value.
TEST_P(InstallerScript, ReadsTheFamilyPastAndOutOfAMegabyteLongOsReleaseLine)
{
    // 1 << 20 makes a value of 1048576 characters.
    const std::string filler(1 << 20, 'x');
    const LongLineCase cases[] = {
        {"a long quoted name before the id", "PRETTY_NAME=\"" + filler + "\"\nID=debian\n",
         "orim.deb.list"},
        {"a long name without its closing quote", "NAME=\"" + filler + "\nID=ubuntu\n",
         "orim.deb.list"},
        {"the family word at the end of a long quoted value",
         "ID=mint\nID_LIKE=\"" + filler + " debian\"\n", "orim.deb.list"},
        {"the family word at the end of a long value without its closing quote",
         "ID_LIKE=\"" + filler + " ubuntu\nID=mint\n", "orim.deb.list"},
        {"a long id of no known family", "ID=" + filler + "\nID_LIKE=fedora\n", "orim.rpm.list"},
    };
    for (const LongLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit(GetParam());
        kit.os_release(c.os_release);
        Kit::Run run = kit.run({"deps=list", "orim"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(kit.deps_list(), package_list(c.list));
    }
}

struct ValidateCase {
    const char *name;
    const char *os_release;
    std::vector<std::string> installed;
    std::string missing; // empty: deps_list.txt must be gone
};

TEST_P(InstallerScript, ListsAPackageSharedByTwoCategoriesOnce)
{
    Kit kit(GetParam());
    // The rewritten list has a note, a blank line and perl, which the stack's list is expected to
    // hold already; only dkms is added after the stack's packages.
    kit.folder().write("component-orim/deps/vazire.deb.list",
                       "# shared with the stack\nperl\n\ndkms\n");
    Kit::Run run = kit.run({"deps=list", "orim", "vazire"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(kit.deps_list(), package_list("orim.deb.list") + "dkms\n");
}

// A list edited by hand may lack its last line end; its last package still counts.
TEST_P(InstallerScript, ListsTheLastPackageOfAListWithoutAFinalLineEnd)
{
    Kit kit(GetParam());
    // gcc has no line end; the written list ends it with one.
    kit.folder().write("component-orim/deps/vazire.deb.list", "dkms\ngcc");
    Kit::Run run = kit.run({"deps=list", "vazire"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(kit.deps_list(), "dkms\ngcc\n");
}

TEST_P(InstallerScript, ValidateWritesTheMissingPackagesOrRemovesTheList)
{
    // The missing packages come out in list order: the Debian driver list asks gcc before
    // autoconf.
    const ValidateCase cases[] = {
        {"debian, two missing", "ID=debian\n", {"dkms", "make"}, "gcc\nautoconf\n"},
        {"debian, nothing missing", "ID=debian\n", {"autoconf", "make", "gcc", "dkms"}, ""},
        {"red hat, one missing",
         "ID=rocky\nID_LIKE=\"rhel centos fedora\"\n",
         {"dkms", "gcc", "make", "autoconf"},
         "kernel-devel\n"},
        {"suse, nothing missing",
         "ID=\"sles\"\n",
         {"dkms", "gcc", "make", "autoconf", "kernel-devel"},
         ""},
    };
    for (const ValidateCase &c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit(GetParam());
        kit.os_release(c.os_release);
        kit.installed(c.installed);
        // A stale list is written first, so each case shows whether validation writes the list
        // over or removes it.
        kit.folder().write("deps_list.txt", "stale\n");
        Kit::Run run = kit.run({"deps=validate", "vazire"});
        EXPECT_EQ(run.status, 0) << run.err;
        if (c.missing.empty()) {
            EXPECT_FALSE(kit.has_deps_list());
        } else {
            EXPECT_EQ(kit.deps_list(), c.missing);
        }
        // Only read-only questions, one per package, to the family's own tool.
        std::string tools = kit.tools_log();
        // The family is told by "debian" in the os-release text; the rocky and sles cases hold no
        // such word and so expect rpm.
        bool debian = std::string(c.os_release).find("debian") != std::string::npos;
        std::regex question(debian ? R"(^dpkg-query -W -f=\$\{Status\} \S+$)"
                                   : R"(^rpm -q --quiet \S+$)");
        int questions = 0;
        // Every logged line must be a read-only question; their number is the size of the family's
        // driver list, 4 for deb and 5 for rpm.
        for (size_t at = 0; at < tools.size();) {
            size_t end = tools.find('\n', at);
            std::string line = tools.substr(at, end - at);
            EXPECT_TRUE(std::regex_match(line, question)) << line;
            ++questions;
            at = end + 1;
        }
        EXPECT_EQ(questions, debian ? 4 : 5);
        EXPECT_FALSE(kit.host_changed());
    }
}

TEST_P(InstallerScript, AFailedValidationLeavesTheListAlone)
{
    Kit kit(GetParam());
    kit.folder().write("deps_list.txt", "stale\n");
    // A failure asked for by name exits 1 before any tool is asked and leaves the earlier list as
    // it was.
    EXPECT_EQ(kit.run({"deps=validate", "orim"}, "deps=validate").status, 1);
    EXPECT_EQ(kit.deps_list(), "stale\n");
    EXPECT_EQ(kit.tools_log(), "");
}

// The parameter becomes the test name suffix, so each value must be a valid name: "own_line" uses
// an underscore.
INSTANTIATE_TEST_SUITE_P(Shells, InstallerScript, ::testing::Values("bash", "own_line"),
                         [](const ::testing::TestParamInfo<const char *> &shell) {
                             return std::string(shell.param);
                         });

} // namespace
