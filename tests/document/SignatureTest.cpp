// The user's signature file: intake, refusals, refresh before renders.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "document/ControllerConcerns.h"
#include "document/SignatureFile.h"
#include "document/TextDocumentRender.h"
#include "document/ZipArchiveWriter.h"
#include "rvtest/QtPrinters.h"
#include "text/TextRenderRequest.h"

using rv::document::ControllerConcerns;
using rv::document::SignatureFile;
using rv::document::svgConverter;

namespace {

// Both drawings have the same page size and differ only in their path, so a test that swaps them
// checks the content and not the dimensions.
const QByteArray kSignatureSvg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="40mm" viewBox="0 0 100 40">)"
      R"(<path d="M5 30 C20 0 30 40 45 20 S70 0 95 30" fill="none" stroke="black"/></svg>)";
const QByteArray kOtherSignatureSvg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="40mm" viewBox="0 0 100 40">)"
      R"(<path d="M5 5 L95 35" fill="none" stroke="black"/></svg>)";

// Builds the archive in memory. finalize() must come before the buffer is read, as it completes
// the archive. The checks are EXPECT because ASSERT can't be used in a function that returns a
// value.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rv::document::ZipArchiveWriter zip(&buffer);
    EXPECT_TRUE(zip.open());
    for (const auto &[name, data] : entries)
        EXPECT_TRUE(zip.addFile(name, data));
    EXPECT_TRUE(zip.finalize());
    return buffer.data();
}

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // ReadWrite keeps the content, where WriteOnly alone would truncate the file. The file has to
    // be open for setFileTime to work.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Works on the converter's signature through files in the test folder, and starts each test with
// no stored path, so a signature is there only if the test brings one in.
class SignatureTest : public TextDocumentFixture
{
protected:
    void SetUp() override
    {
        TextDocumentFixture::SetUp();
        settings.setSignaturePath(QString());
    }
};

TEST_F(SignatureTest, RefusedFilesLeaveNoSignatureAndSayWhy)
{
    const QString sparse = folder.filePath("huge.svg");
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, set by length alone, so no content has to be written.
        ASSERT_TRUE(file.resize(SignatureFile::kMaxBytes + 1));
    }
    struct Case
    {
        QString path;
        QString reason;
    };
    // The first archive counts 2 because "b/B.SVG" is found inside a folder and despite its
    // capitals. An archive without an SVG and one with several get the same message, differing
    // only in the count.
    const Case cases[] = {
        {write("two.zip", zipOf({{"a.svg", kSignatureSvg}, {"b/B.SVG", kSignatureSvg}})),
            "ZIP must contain exactly one SVG file, found 2."},
        {write("none.zip", zipOf({{"readme.txt", "hi"}})), "ZIP must contain exactly one SVG file, found 0."},
        {write("empty.svg", QByteArray()), "SVG data is empty"},
        {folder.filePath("gone.svg"), "Could not open signature file: " + folder.filePath("gone.svg")},
        {write("bad.zip", "not a zip"), "Could not read ZIP archive: " + folder.filePath("bad.zip")},
        {sparse, "Signature file is too large."},
        {write("big.zip", zipOf({{"hand.svg", QByteArray(SignatureFile::kMaxBytes + 1, ' ')}})),
            "Signature file is too large."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each case begins with an accepted signature, so the checks below show that a refusal
        // removes the old one instead of leaving it in use.
        converter.ingestSignatureFile(write("good.svg", kSignatureSvg));
        ASSERT_FALSE(ControllerConcerns::signatureFile(converter).data().isEmpty());
        const quint64 revision = ControllerConcerns::signatureFile(converter).revision();

        // Created after the good file is taken in, so it counts only the refusal.
        QSignalSpy rejected(&converter, &svgConverter::signatureRejected);
        converter.ingestSignatureFile(c.path);
        ASSERT_EQ(rejected.count(), 1);
        EXPECT_EQ(rejected.at(0).at(0).toString(), c.reason);
        EXPECT_TRUE(ControllerConcerns::signatureFile(converter).data().isEmpty());
        // Losing the data is one change of content, so the revision rises by exactly one. A file
        // time of -1 stands for no file.
        EXPECT_EQ(ControllerConcerns::signatureFile(converter).revision(), revision + 1);
        EXPECT_EQ(ControllerConcerns::signatureFile(converter).fileTime(), -1);
        EXPECT_TRUE(ControllerConcerns::signatureFile(converter).cachedPath().isEmpty());
        EXPECT_TRUE(settings.signaturePath().isEmpty());
    }
}

TEST_F(SignatureTest, SvgOrZipOfOneSvgReachesTheRenderRequest)
{
    const QString svg = write("hand.svg", kSignatureSvg);
    // The text file is ignored, and the one SVG is found in its folder although its extension is
    // in capitals.
    const QString zip = write("hand.zip", zipOf({{"notes.txt", "x"}, {"sig/Hand.SVG", kSignatureSvg}}));
    for (const QString &path : {svg, zip}) {
        SCOPED_TRACE(path.toStdString());
        // Without this the second pass could succeed on the data left by the first. The spy comes
        // after it, so only the intake's signal is counted.
        converter.clearSignature();
        QSignalSpy context(&converter, &svgConverter::templateEditContextChanged);
        converter.ingestSignatureFile(path);
        ASSERT_FALSE(ControllerConcerns::signatureFile(converter).data().isEmpty());
        EXPECT_EQ(context.count(), 1);
        // The drawing is wider than it is high, so its ratio is above 1. The same value must
        // arrive in the request as signatureAspect.
        EXPECT_GT(ControllerConcerns::signatureFile(converter).measure(), 1.0);
        EXPECT_EQ(settings.signaturePath(), path);
        EXPECT_EQ(ControllerConcerns::signatureFile(converter).cachedPath(), path);

        // Built from the text render's settings, so this checks the whole way from the intake to
        // what the renderer is given.
        const rv::text::TextRenderRequest request
            = rv::text::textRenderRequestFrom(ControllerConcerns::textRender(converter).settings());
        EXPECT_EQ(QByteArray::fromStdString(request.signature),
            ControllerConcerns::signatureFile(converter).data());
        EXPECT_DOUBLE_EQ(request.signatureAspect, ControllerConcerns::signatureFile(converter).measure());
    }
}

TEST_F(SignatureTest, PathIsPercentDecodedOnceAndStoredPlain)
{
    // A literal "%41" in the name must not turn into "A" on a later read.
    const QString literal = write("my hand%41.svg", kSignatureSvg);
    // A decoy with a different drawing: decoding twice would find this file, and the data would
    // differ instead of the read simply failing.
    write("my handA.svg", kOtherSignatureSvg);
    // One decode turns %20 into a space and %25 into a percent sign, which gives "my hand%41.svg".
    // A second would turn %41 into "A".
    converter.ingestSignatureFile(folder.filePath("my%20hand%2541.svg"));
    ASSERT_EQ(settings.signaturePath(), literal);
    const QByteArray data = ControllerConcerns::signatureFile(converter).data();
    ASSERT_FALSE(data.isEmpty());

    converter.clearSignature();
    EXPECT_TRUE(settings.signaturePath().isEmpty());
    // Stores the plain name as the intake did. refresh() must use it undecoded, or it would load
    // the decoy.
    settings.setSignaturePath(literal);
    ControllerConcerns::signatureFile(converter).refresh();
    EXPECT_EQ(ControllerConcerns::signatureFile(converter).data(), data);
}

TEST_F(SignatureTest, DialogUrlOfANameWithPercentSignsIsDecodedOnce)
{
    const QString literal = write("my hand%41.svg", kSignatureSvg);
    write("my handA.svg", kOtherSignatureSvg);
    // The URL text writes the name's own percent sign as %25, so a single decode gives back the
    // literal name.
    converter.ingestSignatureFile(QUrl::fromLocalFile(literal).toString());
    EXPECT_EQ(settings.signaturePath(), literal);
    EXPECT_FALSE(ControllerConcerns::signatureFile(converter).data().isEmpty());
}

// Follows one file through loading, a touch, a new drawing and its removal, with the revision
// telling real changes from mere re-reads.
TEST_F(SignatureTest, RefreshRereadsChangedFilesAndDropsMissingOnesOnce)
{
    const QString path = write("hand.svg", kSignatureSvg);
    settings.setSignaturePath(path);
    ControllerConcerns::signatureFile(converter).refresh();  // first render after start-up
    ASSERT_FALSE(ControllerConcerns::signatureFile(converter).data().isEmpty());
    const quint64 revision = ControllerConcerns::signatureFile(converter).revision();

    // A touch re-reads the file; the same drawing keeps the revision.
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    setModified(path, later);
    ControllerConcerns::signatureFile(converter).refresh();
    EXPECT_EQ(ControllerConcerns::signatureFile(converter).fileTime(), later.toMSecsSinceEpoch());
    EXPECT_EQ(ControllerConcerns::signatureFile(converter).revision(), revision);

    rv::test::writeFileBytes(path, kOtherSignatureSvg);
    // Writing stamps the file with the current time, so a definite new time is set afterwards, 60
    // s past the last one read.
    setModified(path, later.addSecs(60));
    ControllerConcerns::signatureFile(converter).refresh();
    EXPECT_EQ(ControllerConcerns::signatureFile(converter).revision(), revision + 1);

    QSignalSpy rejected(&converter, &svgConverter::signatureRejected);
    ASSERT_TRUE(QFile::remove(path));
    ControllerConcerns::signatureFile(converter).refresh();
    // The first refresh reports the loss and clears the stored path, so the second has no file to
    // miss and stays silent.
    ControllerConcerns::signatureFile(converter).refresh();
    ASSERT_EQ(rejected.count(), 1);
    EXPECT_EQ(rejected.at(0).at(0).toString(), "Signature file is missing or unreadable — please re-select.");
    EXPECT_TRUE(ControllerConcerns::signatureFile(converter).data().isEmpty());
    EXPECT_TRUE(settings.signaturePath().isEmpty());
    // One step for the new drawing and one for dropping it; the touch and the second refresh add
    // none.
    EXPECT_EQ(ControllerConcerns::signatureFile(converter).revision(), revision + 2);
}

TEST_F(SignatureTest, OpeningATextDocumentLoadsTheStoredSignature)
{
    // Only the setting is filled. No intake or refresh is called here, so loading the document has
    // to read the signature itself.
    settings.setSignaturePath(write("hand.svg", kSignatureSvg));
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Hello")));
    EXPECT_FALSE(ControllerConcerns::signatureFile(converter).data().isEmpty());
}

}  // namespace
