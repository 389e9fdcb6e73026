// Stand-in package tools for the core-package questions: dpkg and apt read one
// listing, rpm one list of installed packages. Each answers only the calls the
// installer makes and fails loudly on anything else.
#ifndef ORIM_TESTS_PACKAGE_TOOLS_H
#define ORIM_TESTS_PACKAGE_TOOLS_H

#include "scratch.h"

#include <string>

namespace package_tools
{

// `debLines`: lines as "name version" pairs; dpkg -l prints them in its table,
// apt list --installed as "name/stable,now version amd64 [installed]".
// `rpmLines`: full package names as rpm -qa prints them.
inline void write(const scratch::Folder &tools, const std::string &debLines,
                  const std::string &rpmLines)
{
    std::string deb = tools.write("deb-installed.txt", debLines);
    std::string rpm = tools.write("rpm-installed.txt", rpmLines);
    tools.write("dpkg",
                "#!/bin/sh\n"
                "[ \"$1\" = -l ] || exit 64\n"
                "if [ $# -eq 1 ]; then\n"
                "  echo '||/ Name Version Architecture Description'\n"
                "  while read -r name version; do\n"
                "    printf 'ii  %s  %s  amd64  package\\n' \"$name\" \"$version\"\n"
                "  done < '" +
                    deb +
                    "'\n"
                    "  exit 0\n"
                    "fi\n"
                    "if grep -q \"^$2 \" '" +
                    deb +
                    "'; then echo \"ii  $2\"; exit 0; fi\n"
                    "echo \"dpkg-query: no packages found matching $2\" >&2\n"
                    "exit 1\n",
                true);
    tools.write("apt",
                "#!/bin/sh\n"
                "[ \"$1 $2\" = 'list --installed' ] || exit 64\n"
                "echo 'WARNING: apt does not have a stable CLI interface.' >&2\n"
                "echo 'Listing...'\n"
                "while read -r name version; do\n"
                "  printf '%s/stable,now %s amd64 [installed]\\n' \"$name\" \"$version\"\n"
                "done < '" +
                    deb + "'\n",
                true);
    tools.write("rpm",
                "#!/bin/sh\n"
                "if [ \"$1\" = -qa ]; then cat '" +
                    rpm +
                    "'; exit 0; fi\n"
                    "[ \"$1\" = -q ] || exit 64\n"
                    "line=$(grep \"^$2-[0-9]\" '" +
                    rpm +
                    "' | head -1)\n"
                    "if [ -n \"$line\" ]; then echo \"$line\"; exit 0; fi\n"
                    "echo \"package $2 is not installed\"\n"
                    "exit 1\n",
                true);
}

} // namespace package_tools

#endif
