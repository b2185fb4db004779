/*
 * Turns bytes, files and web addresses into a QImage through one funnel: whatever the source, the
 * bytes are gathered under a size limit and end in `decoder`, which checks format and dimensions
 * before it decodes. `lireLogo` only picks the route: Base64 text first, then an http(s) address,
 * then a path. Failures come back as an empty optional, with the reason handed to `sansValeur` for
 * the caller's `erreur`.
 */
#include "platform/lecture_image.h"

#include "platform/erreurs.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace lecture_image {

namespace {

QString tropGros(qint64 max) { return QStringLiteral("image trop volumineuse (plus de %1 octets)").arg(max); }

}  // namespace

std::optional<QImage> decoder(const QByteArray& octets, QString* erreur) {
    if (octets.isEmpty()) return sansValeur(erreur, QStringLiteral("aucune donnée"));
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    const QByteArray format = lecteur.format();
    if (format != "png" && format != "jpeg" && format != "webp")
        return sansValeur(erreur, QStringLiteral("pas une image PNG, JPEG ou WebP"));
    const QSize taille = lecteur.size();
    // The product is taken in 64 bits because two int sides can overflow: 50,000 × 50,000 is 2.5
    // billion. A picture of 10,000 × 5,000 sits exactly on the limit and passes.
    if (!taille.isValid() || qint64(taille.width()) * taille.height() > kPixelsMax)
        return sansValeur(erreur, QStringLiteral("dimensions de l'image refusées"));
    // Must be set before `read`, which then applies the orientation stored in the picture; a
    // quarter turn swaps the sides but leaves the pixel count checked above unchanged.
    lecteur.setAutoTransform(true);
    QImage image = lecteur.read();
    if (image.isNull()) return sansValeur(erreur, lecteur.errorString());
    return image;
}

std::optional<QImage> lireFichier(const QString& chemin, qint64 max, QString* erreur) {
    QString pourquoi;
    const auto octets = fichier_image::lire(chemin, max, &pourquoi);
    if (!octets) return sansValeur(erreur, pourquoi);
    return decoder(*octets, erreur);
}

std::optional<QImage> lireDistante(const QUrl& adresse, qint64 max, int delaiMs, QString* erreur) {
    const QString schema = adresse.scheme().toLower();
    if (!adresse.isValid() || (schema != u"http" && schema != u"https"))
        return sansValeur(erreur, QStringLiteral("adresse non prise en charge"));
    QNetworkAccessManager reseau;
    QNetworkRequest requete(adresse);
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setMaximumRedirectsAllowed(3);
    std::unique_ptr<QNetworkReply> reponse(reseau.get(requete));
    QByteArray octets;
    QString pourquoi;
    QEventLoop boucle;
    QTimer delai;
    delai.setSingleShot(true);
    // The first reason wins. It is stored before `abort`, which itself makes the reply finish with
    // an error, so the caller gets this reason and not the generic cancellation.
    auto abandonner = [&](const QString& raison) {
        if (!pourquoi.isEmpty()) return;
        pourquoi = raison;
        reponse->abort();
    };
    QObject::connect(&delai, &QTimer::timeout, &boucle,
                     [&] { abandonner(QStringLiteral("délai dépassé (%1 ms)").arg(delaiMs)); });
    QObject::connect(reponse.get(), &QNetworkReply::metaDataChanged, &boucle, [&] {
        const QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
        if (longueur.isValid() && longueur.toLongLong() > max) abandonner(tropGros(max));
    });
    QObject::connect(reponse.get(), &QNetworkReply::readyRead, &boucle, [&] {
        // Reads at most one byte past the limit: with a `max` of 10 and 8 bytes held, up to 3 more
        // are taken, and the 11th is enough to prove the excess.
        octets += reponse->read(max + 1 - octets.size());
        if (octets.size() > max) abandonner(tropGros(max));
    });
    QObject::connect(reponse.get(), &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    delai.start(delaiMs);
    // A reply that is already finished has emitted its signal, and a `quit` before `exec` has no
    // effect: without this test the loop would wait for nothing.
    if (!reponse->isFinished()) boucle.exec();
    if (!pourquoi.isEmpty()) return sansValeur(erreur, pourquoi);
    if (reponse->error() != QNetworkReply::NoError) return sansValeur(erreur, reponse->errorString());
    // Picks up what was still buffered when the reply finished, under the same limit.
    octets += reponse->read(max + 1 - octets.size());
    if (octets.size() > max) return sansValeur(erreur, tropGros(max));
    return decoder(octets, erreur);
}

std::optional<QImage> lireLogo(const QString& base64, const QString& adresse, QString* erreur) {
    if (!base64.isEmpty()) {
        // Strict decoding: one character outside the Base64 alphabet refuses the whole text, so a
        // "data:image/png;base64," prefix does not pass.
        const auto octets = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!octets) return sansValeur(erreur, QStringLiteral("texte Base64 invalide"));
        return decoder(*octets, erreur);
    }
    if (adresse.isEmpty()) return sansValeur(erreur, QStringLiteral("aucun logo"));
    if (adresse.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        adresse.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return lireDistante(QUrl(adresse), fichier_image::kTailleMax, kDelaiDistantMs, erreur);
    return lireFichier(adresse, fichier_image::kTailleMax, erreur);
}

}  // namespace lecture_image
