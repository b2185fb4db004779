#pragma once
// The second, independent copy of the post's passwords (the Windows Credential Manager of the
// original posts): one Secret Service item per key, named "TOLVANE/secours/<key>" with the user
// "TOLVANE", holding the password's UTF-8 bytes. Never logs a password.

#include <QString>

#include <optional>

class CoffreWindows {
public:
    // `prefixe` and `utilisateur` name the items; tests give their own so that they never touch the
    // post's real entries.
    explicit CoffreWindows(QString prefixe = QStringLiteral("TOLVANE/secours/"),
                           QString utilisateur = QStringLiteral("TOLVANE"));

    virtual ~CoffreWindows() = default;

    virtual bool ecrire(const QString& cle, const QString& motDePasse);
    // Nothing when absent, unreadable or not strict UTF-8.
    virtual std::optional<QString> lire(const QString& cle);
    // True when the item is gone (or never was).
    virtual bool supprimer(const QString& cle);

    QString cible(const QString& cle) const { return prefixe_ + cle; }

private:
    QString prefixe_;
    QString utilisateur_;
};
