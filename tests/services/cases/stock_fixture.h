#pragma once
// The stock tests' fixture: the real database, the StockService over the shared DatabaseService, a
// signed-in user of the role a test needs, and short ways to arrange products, suppliers and users.

#include "models/stock.h"
#include "services/commun/session_utilisateur.h"
#include "services/stock/stock_service.h"
#include "support/db/base_de_test.h"

#include <memory>
#include <optional>
#include <vector>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const Quantite& q, std::ostream* os) { *os << q.texte().toStdString(); }
inline void PrintTo(const Montant& m, std::ostream* os) { *os << m.texte().toStdString(); }

namespace stocktest {

class SessionTest final : public SessionUtilisateur {
public:
    SessionTest(std::optional<qint64> id, QString role, QString nomComplet = QStringLiteral("Awa Diop"))
        : id_(id), role_(std::move(role)), nom_(std::move(nomComplet)) {}
    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return role_; }
    QString login() const override { return QStringLiteral("awa"); }
    QString userNomComplet() const override { return nom_; }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int) const override { return true; }
    bool estAdmin() const override {
        const QString r = role_.toLower();
        return r == QLatin1String("admin") || r == QLatin1String("super_admin");
    }
    bool estGerantOuAdmin() const override { return estAdmin() || role_.toLower() == QLatin1String("gerant"); }

private:
    std::optional<qint64> id_;
    QString role_;
    QString nom_;
};

struct ProduitTest {
    QString nom = QStringLiteral("Bière Flag 65cl");
    std::optional<QString> categorie = QStringLiteral("Bières");
    QString stock = QStringLiteral("0");
    QString magasin = QStringLiteral("0");
    QString casier = QStringLiteral("0");
    QString prixAchat = QStringLiteral("0");
    QString pv = QStringLiteral("0");
    std::optional<qint64> emballage = std::nullopt;
    int actif = 1;
};

class StockTest : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override;

    // The signed-in user of the writes, holding every right.
    const SessionTest gestionnaire_{1, QStringLiteral("gerant")};
    StockService service{db(), &gestionnaire_};
    // The service under that session (which lives as long as the service is used).
    StockService sous(const SessionUtilisateur& session) { return StockService(db(), &session); }
    // The service as another signed-in manager, who writes under their own id.
    StockService par(std::optional<qint64> userId) {
        autres_.push_back(std::make_unique<SessionTest>(userId, QStringLiteral("gerant")));
        return StockService(db(), autres_.back().get());
    }

    qint64 creerProduit(const ProduitTest& p);
    qint64 creerFournisseur(const QString& nom, const QString& solde = QStringLiteral("0"));
    qint64 creerUtilisateur(const QString& prenom, const QString& nom,
                            const QString& role = QStringLiteral("caissier"));
    qint64 creerEmballage(const QString& nom, const QString& enMagasin = {});

    Quantite stock(qint64 produitId);
    Quantite magasin(qint64 produitId);
    Montant prixAchat(qint64 produitId);
    Montant solde(qint64 fournisseurId);
    Quantite q(const QString& requete, const SqlParams& params = {}) {
        return Quantite::lireOuZero(valeur(requete, params));
    }
    Montant m(const QString& requete, const SqlParams& params = {}) {
        return Montant::lireOuZero(valeur(requete, params));
    }

private:
    std::vector<std::unique_ptr<SessionTest>> autres_;
};

// The day the screens pass to transfers and withdrawals.
inline const QString kJour = QStringLiteral("2024-06-03");

inline Quantite qte(double v) { return Quantite::depuisDouble(v); }
inline Montant fcfa(qint64 v) { return Montant::unites(v); }

}  // namespace stocktest
