// Developer command: generate G-code for an SVG file with the current generator.
//   gcode_generate [--machine N] [--split] [--hidden-lines] [--toolsets FOLDER] input.svg output.gcode
#include "GenerationDriver.h"
#include "rvtest/IsolatedUserFolders.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    // The library loads and may write user files: keep them away from the real ones.
    rv::test::IsolatedUserFolders::installForProcess();
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int machine = 1;
    bool split = false;
    bool hiddenLines = false;
    QString toolsets;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == QStringLiteral("--split")) {
            split = true;
        } else if (option == QStringLiteral("--hidden-lines")) {
            hiddenLines = true;
        } else if (option == QStringLiteral("--machine") && !args.isEmpty()) {
            machine = args.takeFirst().toInt();
        } else if (option == QStringLiteral("--toolsets") && !args.isEmpty()) {
            toolsets = args.takeFirst();
        } else {
            args.clear();
        }
    }
    if (args.size() != 2) {
        std::fprintf(stderr,
            "usage: gcode_generate [--machine N] [--split] [--hidden-lines] [--toolsets FOLDER] in.svg "
            "out.gcode\n");
        return 2;
    }
    rv::test::GenerationDriver driver(machine, toolsets);
    if (!driver.loadSvgFile(args[0])) {
        std::fprintf(stderr, "cannot read or parse %s\n", qPrintable(args[0]));
        return 1;
    }
    const int result = driver.generate(args[1], [&](GenerationSettings &s) {
        s.splitByToolset = split;
        s.hiddenLineRemoval = hiddenLines;
    });
    if (!driver.generator.errorText.empty())
        std::fprintf(stderr, "%s\n", driver.generator.errorText.c_str());
    std::printf("run: %d, result flags: %d\n", result, driver.generator.resultFlags);
    return result == 0 ? 0 : 1;
}
