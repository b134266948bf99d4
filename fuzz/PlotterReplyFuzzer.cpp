// What the controller sends over arbitrary bytes: every line classified as a
// firmware line, the whole as a probe reply, as the reply to a dispatched
// command, a card delete and a Wi-Fi command, and as both card listing
// formats, whose entries then fill the card file model and are browsed.
#include "plotter/FirmwareLine.h"
#include "plotter/ProbeReplyInfo.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdFilesModel.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

void browse(const rv::plotter::SdFileEntryList &entries, bool complete)
{
    rv::plotter::sdFilesModel model;
    model.setFiles(entries, complete);
    model.rootLevelPlotCandidates();
    for (const rv::plotter::SdFileEntry &entry : entries) {
        if (entry.isDirectory) {
            model.enterFolder(entry.name);
            model.rowCount();
            model.goUp();
        }
        model.findFileByPath(entry.fullPath);
    }
    model.setSortMode(rv::plotter::sdFilesModel::SortMode::NameDesc);
    model.setSelection(0);
    model.extendSelectionTo(model.rowCount() - 1);
    model.selectedPaths();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The card file model's texts are translated.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const int scanPhase = size == 0 ? 0 : data[0] % 4;
    for (const QByteArray &line : bytes.split('\n')) {
        rv::plotter::classifyFirmwareLine(line, scanPhase);
        rv::plotter::isKnownRunRefusal(line);
    }
    rv::plotter::parseEspFirmwareVersion(bytes);
    rv::plotter::parseProbeReply(bytes);

    QString detail;
    rv::plotter::nonEspDispatchValidator()(200, bytes, detail);
    rv::plotter::sdDeleteValidator()(200, bytes, detail);
    rv::plotter::espOkValidator()(200, bytes, detail);

    QString error;
    const bool valid = rv::plotter::sdFilesModel::validateSdCacheReply(bytes, error);
    rv::plotter::sdFilesModel::sdCacheDeclaredCount(bytes);
    rv::plotter::sdFilesModel::countSdCacheEntryLines(bytes);
    browse(rv::plotter::sdFilesModel::parseSdCacheListing(bytes),
        valid && rv::plotter::sdFilesModel::sdCacheListingComplete(bytes));
    browse(rv::plotter::sdFilesModel::parseJsonFileList(bytes), true);
    return 0;
}
