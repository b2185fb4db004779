/*
 * Writes, reads and deletes passwords as Secret Service items through libsecret, which is opened
 * at run time instead of being linked. Each operation first asks secret() for the table of library
 * functions and fails quietly when it is null, since the missing library has already been logged.
 * All three then pass the same schema and the same "target" and "user" attributes, which is how an
 * item written by one call is found by the others. The calls are synchronous, so the calling
 * thread waits for the service to answer.
 */
#include "platform/coffre_windows.h"

#include "platform/journal.h"
#include "platform/symboles.h"

#include <QStringDecoder>

// glib names a member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <dlfcn.h>

#include <cstring>

namespace {

// libsecret, opened at the first use of the store rather than with the program: with GIO it brings
// some eight libraries, none of which the first screen needs.
struct Secret {
    // decltype names the functions without calling them, so the pointers follow the signatures in
    // the header while the program gets no link-time dependency on the library.
    decltype(&::secret_value_new) valueNew = nullptr;
    decltype(&::secret_value_get) valueGet = nullptr;
    decltype(&::secret_value_unref) valueUnref = nullptr;
    decltype(&::secret_password_store_binary_sync) storeBinarySync = nullptr;
    decltype(&::secret_password_lookup_binary_sync) lookupBinarySync = nullptr;
    decltype(&::secret_password_clear_sync) clearSync = nullptr;
};

// Null when the library is missing or lacks one of them (said once in the log).
const Secret* secret() {
    // The lambda runs once, even when several threads arrive together, and its result is kept. A
    // failure is kept too: a library installed later is seen only after a restart.
    static const Secret* charge = []() -> const Secret* {
        // The handle stays open because the pointers stored in s lead into the library for the
        // rest of the process.
        void* h = dlopen(TOLVANE_LIBSECRET_SONAME, RTLD_NOW | RTLD_LOCAL);
        static Secret s;
        bool complet = h != nullptr;
        // The lookup stands to the left of && so that it runs for each symbol, even after an
        // earlier one failed. With a null handle, complet starts false and cannot become true
        // again.
        auto lier = [&](auto& f, const char* nom) { complet = symboles::resoudre(h, nom, f) && complet; };
        lier(s.valueNew, "secret_value_new");
        lier(s.valueGet, "secret_value_get");
        lier(s.valueUnref, "secret_value_unref");
        lier(s.storeBinarySync, "secret_password_store_binary_sync");
        lier(s.lookupBinarySync, "secret_password_lookup_binary_sync");
        lier(s.clearSync, "secret_password_clear_sync");
        if (!complet)
            journal::ecrire(
                QStringLiteral("[Coffre] %1 indisponible sur ce poste").arg(QStringLiteral(TOLVANE_LIBSECRET_SONAME)));
        return complet ? &s : nullptr;
    }();
    return charge;
}

// A generic credential: its target name and its user name, as the Credential Manager keys them.
const SecretSchema* schemaCoffre() {
    // With SECRET_SCHEMA_NONE the schema name takes part in the match, so changing it, or an
    // attribute name, would leave existing items unfound. The entry with a null name ends the
    // attribute list.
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

// Takes ownership of the error: the text is copied before the free, and the caller must not touch
// e afterwards.
QString messageGError(GError* e) {
    if (!e) return QStringLiteral("erreur inconnue");
    const QString t = QString::fromUtf8(e->message);
    g_error_free(e);
    return t;
}

}  // namespace

CoffreWindows::CoffreWindows(QString prefixe, QString utilisateur)
    : prefixe_(std::move(prefixe)), utilisateur_(std::move(utilisateur)) {}

// Storing under attributes that already exist replaces that item, so a key keeps a single
// password.
bool CoffreWindows::ecrire(const QString& cle, const QString& motDePasse) {
    const Secret* ls = secret();
    if (!ls) return false;
    const QByteArray cibleUtf8 = cible(cle).toUtf8();
    const QByteArray utilisateur = utilisateur_.toUtf8();
    QByteArray octets = motDePasse.toUtf8();
    // secret_value_new makes its own copy of the bytes, which is why the local buffer can be
    // overwritten straight after.
    SecretValue* valeur = ls->valueNew(octets.constData(), gssize(octets.size()), "text/plain");
    // The secret lives on in the Secret Service only.
    std::memset(octets.data(), 0, size_t(octets.size()));
    GError* erreur = nullptr;
    // The target serves twice, as the label shown to the user and as the attribute searched for.
    // The final nullptr ends the variadic list of name and value pairs.
    const gboolean ok =
        ls->storeBinarySync(schemaCoffre(), SECRET_COLLECTION_DEFAULT, cibleUtf8.constData(), valeur, nullptr, &erreur,
                            "target", cibleUtf8.constData(), "user", utilisateur.constData(), nullptr);
    // Released before the result is tested, so that success and failure both drop the reference.
    ls->valueUnref(valeur);
    if (!ok) {
        journal::ecrire(QStringLiteral("[Coffre] écriture \"%1\" : %2").arg(cle, messageGError(erreur)));
        return false;
    }
    return true;
}

std::optional<QString> CoffreWindows::lire(const QString& cle) {
    const Secret* ls = secret();
    if (!ls) return std::nullopt;
    const QByteArray cibleUtf8 = cible(cle).toUtf8();
    const QByteArray utilisateur = utilisateur_.toUtf8();
    GError* erreur = nullptr;
    SecretValue* valeur = ls->lookupBinarySync(schemaCoffre(), nullptr, &erreur, "target", cibleUtf8.constData(),
                                               "user", utilisateur.constData(), nullptr);
    // A null value without an error means that no such item exists, which is an ordinary answer
    // and is not logged.
    if (!valeur) {
        if (erreur) journal::ecrire(QStringLiteral("[Coffre] lecture \"%1\" : %2").arg(cle, messageGError(erreur)));
        return std::nullopt;
    }
    gsize taille = 0;
    const gchar* octets = ls->valueGet(valeur, &taille);
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    auto decodeur = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString makes the decoding happen here. It has to come before the unref,
    // because octets belongs to valeur, and before hasError(), which reports on this decoding.
    QString texte = decodeur(QByteArrayView(octets, qsizetype(taille)));
    ls->valueUnref(valeur);
    if (decodeur.hasError()) {
        journal::ecrire(QStringLiteral("[Coffre] lecture \"%1\" : contenu qui n'est pas de l'UTF-8").arg(cle));
        return std::nullopt;
    }
    return texte;
}

bool CoffreWindows::supprimer(const QString& cle) {
    const Secret* ls = secret();
    if (!ls) return false;
    const QByteArray cibleUtf8 = cible(cle).toUtf8();
    const QByteArray utilisateur = utilisateur_.toUtf8();
    GError* erreur = nullptr;
    // The return value is ignored because it is also false when nothing matched; only the error
    // tells a real failure from an item that was already absent.
    ls->clearSync(schemaCoffre(), nullptr, &erreur, "target", cibleUtf8.constData(), "user", utilisateur.constData(),
                  nullptr);
    if (erreur) {
        journal::ecrire(QStringLiteral("[Coffre] suppression \"%1\" : %2").arg(cle, messageGError(erreur)));
        return false;
    }
    return true;
}
