#include "platform/coffre_windows.h"

#include "platform/journal.h"

#include <QStringDecoder>

// glib names a member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <cstring>

namespace {

// A generic credential: its target name and its user name, as the Credential Manager keys them.
const SecretSchema* schemaCoffre() {
    static const SecretSchema schema = {"fr.tolvane.Coffre",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

QString messageGError(GError* e) {
    if (!e) return QStringLiteral("erreur inconnue");
    const QString t = QString::fromUtf8(e->message);
    g_error_free(e);
    return t;
}

}  // namespace

CoffreWindows::CoffreWindows(QString prefixe, QString utilisateur)
    : prefixe_(std::move(prefixe)), utilisateur_(std::move(utilisateur)) {}

bool CoffreWindows::ecrire(const QString& cle, const QString& motDePasse) {
    const QByteArray cibleUtf8 = cible(cle).toUtf8();
    const QByteArray utilisateur = utilisateur_.toUtf8();
    QByteArray octets = motDePasse.toUtf8();
    SecretValue* valeur = secret_value_new(octets.constData(), gssize(octets.size()), "text/plain");
    // The secret lives on in the Secret Service only.
    std::memset(octets.data(), 0, size_t(octets.size()));
    GError* erreur = nullptr;
    const gboolean ok = secret_password_store_binary_sync(
        schemaCoffre(), SECRET_COLLECTION_DEFAULT, cibleUtf8.constData(), valeur, nullptr, &erreur, "target",
        cibleUtf8.constData(), "user", utilisateur.constData(), nullptr);
    secret_value_unref(valeur);
    if (!ok) {
        journal::ecrire(QStringLiteral("[Coffre] écriture \"%1\" : %2").arg(cle, messageGError(erreur)));
        return false;
    }
    return true;
}

std::optional<QString> CoffreWindows::lire(const QString& cle) {
    const QByteArray cibleUtf8 = cible(cle).toUtf8();
    const QByteArray utilisateur = utilisateur_.toUtf8();
    GError* erreur = nullptr;
    SecretValue* valeur = secret_password_lookup_binary_sync(
        schemaCoffre(), nullptr, &erreur, "target", cibleUtf8.constData(), "user", utilisateur.constData(), nullptr);
    if (!valeur) {
        if (erreur) journal::ecrire(QStringLiteral("[Coffre] lecture \"%1\" : %2").arg(cle, messageGError(erreur)));
        return std::nullopt;
    }
    gsize taille = 0;
    const gchar* octets = secret_value_get(valeur, &taille);
    auto decodeur = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = decodeur(QByteArrayView(octets, qsizetype(taille)));
    secret_value_unref(valeur);
    if (decodeur.hasError()) {
        journal::ecrire(QStringLiteral("[Coffre] lecture \"%1\" : contenu qui n'est pas de l'UTF-8").arg(cle));
        return std::nullopt;
    }
    return texte;
}

bool CoffreWindows::supprimer(const QString& cle) {
    const QByteArray cibleUtf8 = cible(cle).toUtf8();
    const QByteArray utilisateur = utilisateur_.toUtf8();
    GError* erreur = nullptr;
    secret_password_clear_sync(schemaCoffre(), nullptr, &erreur, "target", cibleUtf8.constData(), "user",
                               utilisateur.constData(), nullptr);
    if (erreur) {
        journal::ecrire(QStringLiteral("[Coffre] suppression \"%1\" : %2").arg(cle, messageGError(erreur)));
        return false;
    }
    return true;
}
