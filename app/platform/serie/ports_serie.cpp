/*
 * Lists serial ports by walking class/tty under a replaceable root and reading small attribute
 * files, and tests whether a path may be opened as a port. The root is shared under a mutex and
 * copied once at the start of a listing, so a change made meanwhile does not mix two trees. The
 * test on a single path does not use that root.
 */
#include "platform/serie/ports_serie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sys/stat.h>

namespace serie {
namespace {

QMutex& verrouRacine() {
    static QMutex m;
    return m;
}

QString& racineCourante() {
    static QString r = QStringLiteral("/sys");
    return r;
}

// A file that cannot be opened gives the same empty text as an empty one; the trim removes the
// newline that ends such values.
QString lireAttribut(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

}  // namespace

QString PortSerie::libelle() const {
    QString d;
    if (usb) {
        d = produit;
        // The maker is added unless the product already starts with it, whatever the case: "Abc"
        // with "ABC Scale" stays "ABC Scale". With no product, the maker stands alone.
        if (!fabricant.isEmpty() && !produit.startsWith(fabricant, Qt::CaseInsensitive))
            d = (fabricant + u' ' + produit).trimmed();
    }
    if (d.isEmpty()) d = description;
    return d.isEmpty() || d == nom ? nom : QStringLiteral("%1 (%2)").arg(d, nom);
}

QString racineSysteme() {
    QMutexLocker l(&verrouRacine());
    return racineCourante();
}

void definirRacineSysteme(const QString& r) {
    QMutexLocker l(&verrouRacine());
    racineCourante() = r.isEmpty() ? QStringLiteral("/sys") : r;
}

QList<PortSerie> listerPortsSerie() {
    const QString base = racineSysteme();
    const QString baseCanonique = QFileInfo(base).canonicalFilePath();
    QDir classe(base + QStringLiteral("/class/tty"));
    QList<PortSerie> ports;
    const auto entrees = classe.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& nom : entrees) {
        const QString entree = classe.filePath(nom);
        const QFileInfo appareil(entree + QStringLiteral("/device"));
        if (!appareil.exists()) continue;  // virtual terminals, ptys
        const QString pilote = QFileInfo(appareil.filePath() + QStringLiteral("/driver")).canonicalFilePath();
        if (QFileInfo(pilote).fileName() == QLatin1String("serial8250")) {
            // Entries of this driver are judged by their type, and one that cannot be read drops
            // the port just as 0 does.
            const QString type = lireAttribut(entree + QStringLiteral("/type"));
            if (type.isEmpty() || type == QLatin1String("0")) continue;
        }
        PortSerie p;
        p.nom = QStringLiteral("/dev/") + nom;
        // The USB device is the nearest parent that carries a vendor id.
        QString dossier = appareil.canonicalFilePath();
        // Climbs from the resolved device and stops at the root: an interface folder like 1-2:1.0
        // has no idVendor, but its parent 1-2 does.
        while (!dossier.isEmpty() && dossier.startsWith(baseCanonique) && dossier != baseCanonique) {
            if (QFileInfo::exists(dossier + QStringLiteral("/idVendor"))) {
                p.usb = true;
                p.fabricant = lireAttribut(dossier + QStringLiteral("/manufacturer"));
                p.produit = lireAttribut(dossier + QStringLiteral("/product"));
                break;
            }
            const QString parent = QFileInfo(dossier).path();
            if (parent == dossier) break;
            dossier = parent;
        }
        p.description = !p.produit.isEmpty() ? p.produit : nom;
        ports.push_back(p);
    }
    return ports;
}

bool portSerieOuvrable(const QString& nom, QString* erreur) {
    if (nom.isEmpty()) {
        if (erreur) *erreur = QStringLiteral("Port série non configuré");
        return false;
    }
    struct stat s {};
    // Every port of the list is a character device under /dev, so the one test covers both.
    if (::stat(QFile::encodeName(nom).constData(), &s) == 0 && S_ISCHR(s.st_mode)) return true;
    if (erreur) *erreur = QStringLiteral("port série introuvable sur ce poste (%1)").arg(nom);
    return false;
}

}  // namespace serie
