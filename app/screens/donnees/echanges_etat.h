#pragma once
// The rules of the export, import and cleanup screens, without a window: the sales period of the
// export, the lines of an import's result, the texts of a cleanup card, the typed confirmation of an
// emptying and the selection of tables.

#include "services/commun/import_result.h"
#include "services/donnees/nettoyage_service.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace donnees {

struct PlageVentes {
    std::optional<QDate> debut;
    std::optional<QDate> fin;
};
// "mois", "precedent", "annee" or "tout" at that moment.
PlageVentes plageVentes(const QString& cle, const QDateTime& maintenant);

// What the result dialog shows: the counts, the first five errors and the line of the others.
struct LignesResultat {
    bool succes = false;  // at least one record written
    QString importes;
    QString ignores;
    QStringList erreurs;
    QString autres;  // "… et N autre(s)", empty when five or fewer
};
LignesResultat lignesResultat(const ImportResult& r);

// "Aucun doublon détecté" or "N groupe(s) dupliqué(s) — M ligne(s) en trop".
QString texteRapport(const DoublonRapport& r);
bool aDesDoublons(const DoublonRapport& r);
// The confirmation of a single table's emptying: the typed name, trimmed, equals the table's exactly.
bool nomTableConfirme(const QString& saisi, const QString& table);
// What an emptying of these tables does to the registers, said in its confirmation: without their
// closings, the registers' sessions go back to their first movement. Empty when the closings stay.
QString effetSurLesCaisses(const QStringList& tables);

// The tables ticked for emptying.
class SelectionTables {
public:
    bool contient(const QString& t) const { return noms_.contains(t); }
    void basculer(const QString& t);
    void toutCocher(const QList<TableInfo>& tables);
    void vider() { noms_.clear(); }
    // After a new listing: only the names still listed stay.
    void garderParmi(const QList<TableInfo>& tables);
    bool vide() const { return noms_.isEmpty(); }
    int taille() const { return int(noms_.size()); }
    QStringList triee() const;

private:
    QSet<QString> noms_;
};

}  // namespace donnees
