// Kavelin300: the program. Its arguments: a project file to open, the
// hidden engineering switch and the switches of a start by another program.

#include <QApplication>
#include <string>
#include <vector>

#include "app/framework/texts/TextTables.h"
#include "app/resources/ErrorSinkStrings.h"
#include "app/resources/ShellResources.h"
#include "app/resources/ThemeImages.h"
#include "app/scope/ScopeTables.h"
#include "app/shell/Kavelin300App.h"

int main(int argc, char** argv)
{
    // The program's text tables exist before the application starts and until
    // the process ends.
    BuildTextTables();
    SiPrefixFactors();
    ScopePresets();
    QApplication qapp(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // The program's dialogs, strings and images, the images from the icon
    // theme where it has them.
    kv_resources::InstallThemeImages();
    kv_resources::RegisterShellResources();
    RegisterErrorSinkStrings();
    CKavelin300App app;
    app.SetCommandLine(std::move(arguments));
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}
