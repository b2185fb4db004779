/*
 * Resolves a font family or file name to a path on disk and reads the face from it. A family is
 * reduced to a key, looked up in a fixed table for the file of the wanted weight and slant, then
 * searched for in the configured folder and after that in the system folders. System lookups go
 * through one index shared by the whole process and guarded by a mutex, while the configured
 * folder is looked at afresh on each call. A failure at any step travels on as an empty path and
 * ends as a null face.
 */
#include "platform/pdf/localisateur_polices.h"

#include "platform/preferences.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>

namespace pdf {

namespace {

// Index of the system folders: file name (lower case) → first path found. The installed fonts do not
// change while the program runs; the files themselves are read again at every use.
class IndexSysteme {
public:
    // The first call for a given list of folders scans them and later calls reuse the result, even
    // for names that were not found. The lock is held during the scan, so a second thread waits
    // for the index instead of building it again. The list is the key, so the same folders in
    // another order get an index of their own.
    QString trouver(const QStringList& dossiers, const QString& nom) {
        std::lock_guard<std::mutex> garde(verrou_);
        auto it = index_.find(dossiers);
        if (it == index_.end()) it = index_.emplace(dossiers, construire(dossiers)).first;
        return it->second.value(nom.toLower());
    }

private:
    static QHash<QString, QString> construire(const QStringList& dossiers) {
        QHash<QString, QString> r;
        for (const QString& d : dossiers) {
            QDirIterator it(d, {QStringLiteral("*.ttf"), QStringLiteral("*.TTF"), QStringLiteral("*.otf")},
                            QDir::Files | QDir::Readable, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            QStringList trouves;
            while (it.hasNext()) trouves.push_back(it.next());
            // Sorted, so that the same file wins on every post whatever the folder order on disk.
            trouves.sort();
            for (const QString& chemin : trouves) {
                const QString nom = QFileInfo(chemin).fileName().toLower();
                // The first path wins, so the order of `dossiers` is an order of priority. Names
                // are compared in lower case: "Arial.ttf" and "ARIAL.TTF" count as one font. A
                // folder listed both by itself and through its parent does no harm, as the second
                // sighting is ignored.
                if (!r.contains(nom)) r.insert(nom, chemin);
            }
        }
        return r;
    }
    std::mutex verrou_;
    std::map<QStringList, QHash<QString, QString>> index_;
};

// Created at the first call, which C++ makes safe between threads, and shared by every
// LocalisateurPolices.
IndexSysteme& indexSysteme() {
    static IndexSysteme i;
    return i;
}

// `cle` must be written exactly as cleFamille() returns it, or the row is never matched. The file
// names are passed to chemin(), so they may be Windows names that have an equivalent or real file
// names.
struct Famille {
    const char* cle;  // lower case, no spaces
    const char* normal;
    const char* gras;
    const char* italique;
    const char* grasItalique;
};

// Families by name; the Windows names go through the equivalents, the others are free fonts.
constexpr Famille kFamilles[] = {
    {"arial", "arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"},
    {"liberationsans", "arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"},
    {"helvetica", "arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"},
    {"times", "times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"},
    {"timesnewroman", "times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"},
    {"liberationserif", "times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"},
    {"cour", "cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"},
    {"courier", "cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"},
    {"couriernew", "cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"},
    {"liberationmono", "cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"},
    {"arialnarrow", "arialn.ttf", "arialnb.ttf", "arialni.ttf", "arialnbi.ttf"},
    {"liberationsansnarrow", "arialn.ttf", "arialnb.ttf", "arialni.ttf", "arialnbi.ttf"},
    {"notosans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"},
    {"roboto", "Roboto-Regular.ttf", "Roboto-Bold.ttf", "Roboto-Italic.ttf", "Roboto-BoldItalic.ttf"},
    {"dseg7", "DSEG7Classic-Regular.ttf", "DSEG7Classic-Bold.ttf", "DSEG7Classic-Italic.ttf",
     "DSEG7Classic-BoldItalic.ttf"},
    {"dseg7classic", "DSEG7Classic-Regular.ttf", "DSEG7Classic-Bold.ttf", "DSEG7Classic-Italic.ttf",
     "DSEG7Classic-BoldItalic.ttf"},
    {"dseg7modern", "DSEG7Modern-Regular.ttf", "DSEG7Modern-Bold.ttf", "DSEG7Modern-Italic.ttf",
     "DSEG7Modern-BoldItalic.ttf"},
    {"dejavusans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    {"dejavusansmono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
     "DejaVuSansMono-BoldOblique.ttf"},
    {"dejavuserif", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"},
};

// Lets different spellings meet on one key: "DejaVu Sans Mono" and "dejavu-sans_mono" both give
// "dejavusansmono".
QString cleFamille(const QString& famille) {
    QString r;
    for (const QChar ch : famille.toLower())
        if (!ch.isSpace() && ch != QLatin1Char('-') && ch != QLatin1Char('_')) r.append(ch);
    return r;
}

}  // namespace

// The preference is read once, here; an object already built keeps its folder when the preference
// changes later.
LocalisateurPolices::LocalisateurPolices()
    : LocalisateurPolices(preferences::texte(clePreference()), dossiersStandard(), equivalentsStandard()) {}

LocalisateurPolices::LocalisateurPolices(QString dossierConfigure, QStringList dossiersSysteme,
                                         QHash<QString, QStringList> equivalents)
    : dossierConfigure_(std::move(dossierConfigure)),
      dossiersSysteme_(std::move(dossiersSysteme)),
      equivalents_(std::move(equivalents)) {}

// The order matters, since the index keeps the first file of each name: the liberation2 folder
// comes before its parent so that its copies win over others of the same name. The folders of the
// current user come last.
QStringList LocalisateurPolices::dossiersStandard() {
    return {QStringLiteral("/usr/share/fonts/truetype/liberation2"), QStringLiteral("/usr/share/fonts"),
            QStringLiteral("/usr/local/share/fonts"), QDir::homePath() + QStringLiteral("/.local/share/fonts"),
            QDir::homePath() + QStringLiteral("/.fonts")};
}

// Keys must be in lower case, because dansSysteme() lowers the name before looking it up. The
// values may keep their capitals, as the index lowers them itself.
QHash<QString, QStringList> LocalisateurPolices::equivalentsStandard() {
    auto l = [](const char* fichier) { return QStringList{QString::fromLatin1(fichier)}; };
    return {
        {QStringLiteral("arial.ttf"), l("LiberationSans-Regular.ttf")},
        {QStringLiteral("arialbd.ttf"), l("LiberationSans-Bold.ttf")},
        {QStringLiteral("ariali.ttf"), l("LiberationSans-Italic.ttf")},
        {QStringLiteral("arialbi.ttf"), l("LiberationSans-BoldItalic.ttf")},
        {QStringLiteral("times.ttf"), l("LiberationSerif-Regular.ttf")},
        {QStringLiteral("timesbd.ttf"), l("LiberationSerif-Bold.ttf")},
        {QStringLiteral("timesi.ttf"), l("LiberationSerif-Italic.ttf")},
        {QStringLiteral("timesbi.ttf"), l("LiberationSerif-BoldItalic.ttf")},
        {QStringLiteral("cour.ttf"), l("LiberationMono-Regular.ttf")},
        {QStringLiteral("courbd.ttf"), l("LiberationMono-Bold.ttf")},
        {QStringLiteral("couri.ttf"), l("LiberationMono-Italic.ttf")},
        {QStringLiteral("courbi.ttf"), l("LiberationMono-BoldItalic.ttf")},
        {QStringLiteral("arialn.ttf"), l("LiberationSansNarrow-Regular.ttf")},
        {QStringLiteral("arialnb.ttf"), l("LiberationSansNarrow-Bold.ttf")},
        {QStringLiteral("arialni.ttf"), l("LiberationSansNarrow-Italic.ttf")},
        {QStringLiteral("arialnbi.ttf"), l("LiberationSansNarrow-BoldItalic.ttf")},
    };
}

// An empty setting must stop here, because QDir would take an empty path for the current
// directory. Names holding a slash are refused: only files directly in the folder are looked for,
// not those in subfolders.
QString LocalisateurPolices::dansDossierConfigure(const QString& nomFichier) const {
    if (dossierConfigure_.isEmpty() || nomFichier.contains(QLatin1Char('/'))) return {};
    const QDir d(dossierConfigure_);
    if (!d.exists()) return {};
    const QString exact = d.filePath(nomFichier);
    // The exact name is tried first, which spares listing the folder in the usual case and prefers
    // it where two names differ only by case.
    if (QFileInfo(exact).isFile()) return exact;
    // Fonts copied from a Windows post often keep upper-case names (ARIAL.TTF).
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(nomFichier, Qt::CaseInsensitive) == 0) return d.filePath(f);
    return {};
}

// The equivalents go before the name itself: for "arial.ttf", LiberationSans-Regular.ttf is chosen
// even if an arial.ttf is installed too. A name without equivalents, such as "Roboto-Bold.ttf", is
// simply searched for as it is.
QString LocalisateurPolices::dansSysteme(const QString& nomFichier) const {
    if (dossiersSysteme_.isEmpty()) return {};
    QStringList candidats = equivalents_.value(nomFichier.toLower());
    candidats.push_back(nomFichier);
    for (const QString& c : candidats) {
        const QString p = indexSysteme().trouver(dossiersSysteme_, c);
        if (!p.isEmpty()) return p;
    }
    return {};
}

QString LocalisateurPolices::chemin(const QString& nomFichier) const {
    if (nomFichier.isEmpty()) return {};
    QString p = dansDossierConfigure(nomFichier);
    if (p.isEmpty()) p = dansSysteme(nomFichier);
    return p;
}

// "Courier" in bold gives the key "courier", then "courbd.ttf", which the system folders answer
// with LiberationMono-Bold.ttf. When the file for the wanted weight and slant is missing the
// result is empty: no other face of the family is tried in its place.
QString LocalisateurPolices::cheminFamille(const QString& famille, bool gras, bool italique) const {
    const QString cle = cleFamille(famille);
    for (const Famille& f : kFamilles) {
        if (cle != QLatin1String(f.cle)) continue;
        const char* fichier = gras ? (italique ? f.grasItalique : f.gras) : (italique ? f.italique : f.normal);
        return chemin(QString::fromLatin1(fichier));
    }
    return {};
}

// The whole file is read into memory and handed to the face. The error is checked after reading as
// well, so that a read broken off halfway gives null rather than a truncated font; an empty file
// gives null too.
PolicePtr LocalisateurPolices::lireFichier(const QString& chemin) {
    if (chemin.isEmpty()) return nullptr;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray octets = f.readAll();
    if (f.error() != QFileDevice::NoError || octets.isEmpty()) return nullptr;
    return Police::depuisDonnees(std::move(octets), chemin);
}

// Needs no check of its own: an unknown family or a missing file gives an empty path, which
// lireFichier() turns into null.
PolicePtr LocalisateurPolices::charger(const QString& famille, bool gras, bool italique) const {
    return lireFichier(cheminFamille(famille, gras, italique));
}

}  // namespace pdf
