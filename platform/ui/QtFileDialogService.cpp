/*
 * Fills a QFileDialog from a request, runs it modally and hands back the chosen path. Titles and
 * filters are converted from code page 1252, while directories, file names and returned paths are
 * UTF-8 strings. A cancelled chooser answers false and leaves the caller's path untouched.
 */
#include "platform/ui/QtFileDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/ui/Cp1252.h"
#include "platform/ui/Wnd.h"

QString QtFileDialogService::ToQtFilter(const std::string& filter)
{
    const QStringList parts = Cp1252ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // The parts come in pairs of name and patterns. The closing "||" leaves empty parts, and an
    // empty name ends the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces, so "*.a;*.b" becomes "*.a *.b".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // As a plain wildcard "*.*" would miss names without a dot.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString name = parts[i];
        const qsizetype open = name.indexOf(QLatin1Char('('));
        // The patterns are appended in parentheses below, so a name that already shows them, like
        // "Projects (*.kdf)", is cut to "Projects" first.
        if (open >= 0)
            name = name.left(open).trimmed();
        // The two-argument form fills both places in one pass, so a "%2" inside the name stays as
        // it is.
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

bool QtFileDialogService::ChooseFile(CWnd* owner, const FileDialogRequest& request, std::string& path)
{
    QWidget* parent = owner ? owner->GetWidget() : QApplication::activeWindow();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                           : QFileDialog::AnyFile);
    dialog.setWindowTitle(request.title.empty() ? (request.open ? QStringLiteral("Open") : QStringLiteral("Save As"))
                                                : Cp1252ToQString(request.title));
    if (!request.initialDir.empty())
        dialog.setDirectory(QString::fromStdString(request.initialDir));
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdString(request.fileName));
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.filter.empty())
        dialog.setNameFilter(ToQtFilter(request.filter));
    // Qt asks before overwriting by default, so the prompt is switched off unless the caller wants
    // it.
    if (!(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool QtFileDialogService::ChooseFolder(CWnd* owner, const std::string& title, const std::string& initialDir,
                                       std::string& path)
{
    QWidget* parent = owner ? owner->GetWidget() : QApplication::activeWindow();
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, Cp1252ToQString(title), QString::fromStdString(initialDir));
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}
