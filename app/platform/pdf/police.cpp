/*
 * Works out a face's family, weight and slant the first time one of them is asked for, and builds
 * the QFont from them. The accessors go through inscription(), which caches its result in the
 * object and, for faces made from bytes, in a process-wide map keyed by a hash of those bytes. One
 * mutex guards both caches.
 */
#include "platform/pdf/police.h"

#include "platform/erreurs.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

#include <mutex>

namespace pdf {

namespace {

struct Registre {
    std::mutex verrou;
    // One registration per distinct file content, so building the same document again does not
    // grow the font database.
    QHash<QByteArray, std::shared_ptr<const void>> faces;
};

Registre& registre() {
    static Registre r;
    return r;
}

}  // namespace

Police::Police(QByteArray donnees, QString origine, bool gras)
    : donnees_(std::move(donnees)), origine_(std::move(origine)), grasIntegre_(gras) {}

PolicePtr Police::depuisDonnees(QByteArray donnees, QString origine) {
    return PolicePtr(new Police(std::move(donnees), std::move(origine), false));
}

PolicePtr Police::integree(bool gras) { return PolicePtr(new Police({}, {}, gras)); }

const Police::Inscription& Police::inscription() const {
    Registre& r = registre();
    std::lock_guard<std::mutex> garde(r.verrou);
    // Once set, the pointer is never replaced, so the returned reference stays valid after the
    // lock is released, for as long as this Police lives.
    if (inscription_) return *inscription_;
    if (estIntegree()) {
        auto i = std::make_shared<Inscription>();
        i->famille = QStringLiteral("Helvetica");
        i->poids = grasIntegre_ ? QFont::Bold : QFont::Normal;
        inscription_ = i;
        return *inscription_;
    }
    const QByteArray cle = QCryptographicHash::hash(donnees_, QCryptographicHash::Sha256);
    if (auto it = r.faces.constFind(cle); it != r.faces.constEnd()) {
        // The map holds pointers to void because Inscription is private to Police. Only
        // Inscription objects are inserted below, which is what makes this cast valid.
        inscription_ = std::static_pointer_cast<const Inscription>(*it);
        return *inscription_;
    }
    const int id = QFontDatabase::addApplicationFontFromData(donnees_);
    // A negative id means Qt refused the bytes. The throw below leaves both caches empty, so the
    // next call tries again.
    const QStringList familles = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (familles.isEmpty()) {
        throw ErreurMetier(QStringLiteral("Police illisible : %1")
                               .arg(origine_.isEmpty() ? QStringLiteral("données sans nom") : origine_));
    }
    auto i = std::make_shared<Inscription>();
    i->famille = familles.first();
    // Only weight and slant are read, so the pixel size is immaterial. If the raw font is invalid,
    // the defaults stay: weight 400, upright.
    const QRawFont brute(donnees_, 12);
    if (brute.isValid()) {
        i->poids = brute.weight();
        i->italique = brute.style() != QFont::StyleNormal;
    }
    r.faces.insert(cle, i);
    inscription_ = i;
    return *inscription_;
}

QString Police::famille() const { return inscription().famille; }
int Police::poids() const { return inscription().poids; }
bool Police::italique() const { return inscription().italique; }

QFont Police::qfont(double taille) const {
    const Inscription& i = inscription();
    QFont f;
    f.setFamilies({i.famille});
    f.setWeight(QFont::Weight(i.poids));
    f.setStyle(i.italique ? QFont::StyleItalic : QFont::StyleNormal);
    f.setPointSizeF(taille);
    // Unhinted metrics are the ones the PDF keeps: what is measured is what is drawn.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

}  // namespace pdf
