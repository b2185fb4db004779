#pragma once
// What a phase of the legacy import works with: the run's connection (inside its transaction), the
// progress callback, the cancel flag, and a writer that sends rows in multi-row INSERTs.

#include "platform/mysql_connexion.h"
#include "services/orvik/orvik_import_service.h"

#include <QJsonObject>
#include <QStringList>

#include <atomic>
#include <functional>

struct OrvikImportService::Contexte {
    MysqlConnexion& cx;
    const Progression& progression;
    std::atomic<bool>& annulation;
    QString libelle;
    const QJsonObject* donnees = nullptr;  // the whole document, for phases that read a neighbour set

    DbResultat sql(const QString& requete, const SqlParams& p = {}) { return cx.executer(requete, p); }
    bool annule() const { return annulation.load(); }
    void avancer(int faits, int total) const {
        if (progression) progression(libelle, faits, total);
    }
};

namespace orvik {

// Rows of one table sent in batches. A batch the server refuses is sent again row by row so that each
// failing row is named by its own label; the others are written.
class Lot {
public:
    using Echec = std::function<void(const QString& etiquette, const QString& erreur)>;
    Lot(MysqlConnexion& cx, QString table, QStringList colonnes, Echec echec, int taille = 400)
        : cx_(cx),
          table_(std::move(table)),
          colonnes_(std::move(colonnes)),
          echec_(std::move(echec)),
          taille_(taille) {}
    ~Lot() = default;

    void ajouter(QList<SqlValeur> valeurs, QString etiquette) {
        lignes_.append({std::move(valeurs), std::move(etiquette)});
        if (lignes_.size() >= taille_) vider();
    }
    // Returns the number of rows written.
    int vider() {
        if (lignes_.isEmpty()) return 0;
        int ecrites = 0;
        try {
            envoyer(0, lignes_.size());
            ecrites = int(lignes_.size());
        } catch (const DbErreur& e) {
            if (e.peutAvoirPrisEffet()) throw;
            for (qsizetype i = 0; i < lignes_.size(); ++i) {
                try {
                    envoyer(i, 1);
                    ++ecrites;
                } catch (const DbErreur& e1) {
                    if (e1.peutAvoirPrisEffet()) throw;
                    if (echec_) echec_(lignes_.at(i).second, e1.message());
                }
            }
        }
        lignes_.clear();
        return ecrites;
    }

private:
    void envoyer(qsizetype debut, qsizetype n) {
        QString requete = QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") +
                          colonnes_.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
        SqlParams p;
        p.reserve(n * colonnes_.size());
        QStringList tuples;
        for (qsizetype i = 0; i < n; ++i) {
            const auto& valeurs = lignes_.at(debut + i).first;
            QStringList noms;
            for (qsizetype k = 0; k < valeurs.size(); ++k) {
                const QString nom = QStringLiteral("v%1_%2").arg(i).arg(k);
                p.insert(nom, valeurs.at(k));
                noms << QLatin1Char(':') + nom;
            }
            tuples << QLatin1Char('(') + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        cx_.executer(requete + tuples.join(QStringLiteral(", ")), p);
    }

    MysqlConnexion& cx_;
    QString table_;
    QStringList colonnes_;
    Echec echec_;
    int taille_;
    QList<std::pair<QList<SqlValeur>, QString>> lignes_;
};

}  // namespace orvik
