// What the program maps at start: the program and data/app.so bring no sound or video library (the
// code scanner's camera is data/camera.so, loaded when the scanner opens) and no Qt Pdf (the preview's
// pages are data/apercu.so, loaded when the first preview opens).

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QRegularExpression kSonEtVideo(
    QStringLiteral("libQt6Multimedia|libpulse|libsndfile|libFLAC|libvorbis|libopus|libmpg123|libmp3lame|"
                   "libavcodec|libgst"));
const QRegularExpression kQtPdf(QStringLiteral("libQt6Pdf"));

// The libraries the dynamic loader maps with `fichier`, its own and theirs, one "name => path" a line.
QString dependances(const QString& fichier) {
    QProcess p;
    p.start(QStringLiteral("ldd"), {fichier});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString besoinsDirects(const QString& fichier) {
    QProcess p;
    p.start(QStringLiteral("readelf"), {QStringLiteral("-d"), fichier});
    if (!p.waitForFinished(30000)) return {};
    QString besoins;
    for (const QString& l : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("(NEEDED)"))) besoins += l + QLatin1Char('\n');
    return besoins;
}

}  // namespace

TEST(Disposition, LeProgrammeEtLApplicationDemarrentSansSonNiVideoNiQtPdf) {
    for (const QString& f : {QStringLiteral(TOLVANE_EXE), QStringLiteral(TOLVANE_OUT_DIR "/data/app.so")}) {
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        const QString d = dependances(f);
        ASSERT_TRUE(d.contains(QStringLiteral("libQt6Core"))) << f.toStdString() << "\n" << d.toStdString();
        for (const QRegularExpression* interdite : {&kSonEtVideo, &kQtPdf}) {
            const auto m = interdite->match(d);
            EXPECT_FALSE(m.hasMatch()) << f.toStdString() << " charge " << m.captured().toStdString();
        }
    }
}

TEST(Disposition, SeuleLaCameraABesoinDeQtMultimedia) {
    const QString camera = QStringLiteral(TOLVANE_OUT_DIR "/data/camera.so");
    ASSERT_TRUE(QFileInfo::exists(camera));
    EXPECT_TRUE(besoinsDirects(camera).contains(QStringLiteral("libQt6Multimedia.so")));
    EXPECT_FALSE(besoinsDirects(QStringLiteral(TOLVANE_OUT_DIR "/data/app.so")).contains(QStringLiteral("Multimedia")));
}

TEST(Disposition, SeulLApercuABesoinDeQtPdf) {
    const QString apercu = QStringLiteral(TOLVANE_OUT_DIR "/data/apercu.so");
    ASSERT_TRUE(QFileInfo::exists(apercu));
    EXPECT_TRUE(besoinsDirects(apercu).contains(QStringLiteral("libQt6PdfWidgets.so")));
    EXPECT_FALSE(besoinsDirects(QStringLiteral(TOLVANE_OUT_DIR "/data/app.so")).contains(QStringLiteral("Pdf")));
}
