/*
 * Turns database queries into semicolon-separated CSV files in the export folder. Each export
 * pairs a fixed list of columns with one SELECT and hands both to `exporter`, which checks the
 * right, runs the query, formats every cell by its column's Format and builds the whole content in
 * memory. `ecrire` then puts it on disk and gives back the path. The field names in a column list
 * must match the names the SELECT returns. A failing query is logged and thrown again, while a
 * failing write is logged and gives an empty optional.
 */
#include "services/donnees/export_service.h"

#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "platform/racine.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Formats of the cells only; the file names and the SQL bounds use those of datesstockage.
const QString kFormatDate = QStringLiteral("dd/MM/yyyy");
const QString kFormatDateHeure = QStringLiteral("dd/MM/yyyy HH:mm");

}  // namespace

// An empty `dossier` selects the default export folder; any other value replaces it.
ExportService::ExportService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                             QString dossier)
    : db_(db), session_(session), horloge_(horloge), dossier_(dossier.isEmpty() ? racine::exports() : dossier) {}

// A field is quoted only when it holds the separator, a quote or a line break; any other goes out
// unchanged.
QString ExportService::quoter(const QString& champ) {
    // A lone carriage return is a line break to a spreadsheet too.
    if (!champ.contains(QLatin1Char(';')) && !champ.contains(QLatin1Char('"')) && !champ.contains(QLatin1Char('\n')) &&
        !champ.contains(QLatin1Char('\r')))
        return champ;
    // The inner quotes are doubled before the outer ones are added, otherwise the outer ones would
    // be doubled as well: 12" noir;mat becomes "12"" noir;mat".
    QString q = champ;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Each field is quoted before the join, so a ";" inside a value cannot open another column. The
// line break is left to the caller.
QString ExportService::csvLigne(const QStringList& champs) {
    QStringList q;
    q.reserve(champs.size());
    for (const QString& c : champs) q << quoter(c);
    return q.join(QLatin1Char(';'));
}

// A missing value and a blank one both give an empty cell. The trimming also matters to
// luCommeFormule, which looks at the first character: "  =A1" reaches it as "=A1".
QString ExportService::v(const std::optional<QString>& valeur) { return valeur ? valeur->trimmed() : QString(); }

// Looks past the leading apostrophes to the first other character: "=A1" and "''=A1" both count as
// formulas, "'abc" does not.
bool ExportService::luCommeFormule(QStringView texte) {
    qsizetype i = 0;
    while (i < texte.size() && texte[i] == QLatin1Char('\'')) ++i;
    // Empty text, or nothing but apostrophes, holds no formula; the test also keeps the index
    // below within the text.
    if (i == texte.size()) return false;
    // The sign alone decides, so a telephone number starting with "+" counts too. A tab or a
    // carriage return can still come first in an unreadable date, which vDate returns untrimmed.
    switch (texte[i].unicode()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

// A spreadsheet runs a cell that starts as a formula; the apostrophe makes it text. Apostrophes
// already leading such a text get one more, so that the import takes exactly one away.
QString ExportService::texteSansFormule(const QString& texte) {
    // "=A1" becomes "'=A1", and a stored "'=A1" becomes "''=A1", so the two remain distinct in the
    // file. "'abc" is left alone.
    return luCommeFormule(texte) ? QLatin1Char('\'') + texte : texte;
}

// Exact on the stored decimal text: whole values without a separator, others with at least two
// decimals (more only when the stored value has them, so a weighed quantity of 12.125 keeps its last
// digit). The separator is the French decimal comma, which a French spreadsheet reads as a number
// (a point makes it text or a date); the fields are split by ";", so the comma needs no quotes.
QString ExportService::vNum(const std::optional<QString>& valeur) {
    // No value gives an empty cell, not a 0.
    if (!valeur) return {};
    // Every part of the pattern is optional, so it also matches an empty text, "-" and "."; the
    // digit count that follows sorts those out.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString t = valeur->trimmed();
    const auto m = decimal.match(t);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0)) {
        // Not plain decimal text (an exponent form): read it as a number, or give nothing.
        bool ok = false;
        // Text without any digit fails here as well and gives an empty cell.
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return {};
        // The 'f' format writes plain decimals, which the pattern matches, so this call goes no
        // deeper: "1.5e3" becomes "1500.00", then "1500".
        return vNum(QString::number(d, 'f', 2));
    }
    // Leading zeros go, but one digit stays: "0012.1250" has the whole part "12", and ".5" gets
    // "0" just below.
    QString entier = m.captured(2);
    while (entier.size() > 1 && entier.front() == QLatin1Char('0')) entier.remove(0, 1);
    if (entier.isEmpty()) entier = QStringLiteral("0");
    // Trailing zeros are dropped first and put back up to two decimals at the end: "7.50" is cut
    // to "5" and padded to "7,50", "7.00" has nothing left and gives "7", "12.1250" gives
    // "12,125".
    QString fraction = m.captured(3);
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0')) fraction.chop(1);
    // Keeps the sign off a zero: "-0.00" gives "0". A leading "+" is dropped in every case.
    const bool nul = entier == QLatin1String("0") && fraction.isEmpty();
    const QString signe = m.captured(1) == QLatin1String("-") && !nul ? QStringLiteral("-") : QString();
    if (fraction.isEmpty()) return signe + entier;
    while (fraction.size() < 2) fraction += QLatin1Char('0');
    return signe + entier + QLatin1Char(',') + fraction;
}

// Text that none of the readings understands is returned as stored, so the reader of the file
// still sees it.
QString ExportService::vDate(const std::optional<QString>& valeur) {
    if (!valeur || valeur->isEmpty()) return {};
    const QString t = valeur->trimmed();
    // Ten characters or fewer can only be a day without a time: "2024-03-05" gives "05/03/2024".
    if (t.size() <= 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) return d.toString(kFormatDate);
        return *valeur;
    }
    // Three readings in turn: the storage format, ISO with or without milliseconds, then the first
    // 19 characters alone, the length of "2024-03-05 14:07:09", which drops a fraction or a
    // suffix.
    QDateTime dt = QDateTime::fromString(t, datesstockage::kInstant);
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(t.left(19), datesstockage::kInstant);
    if (!dt.isValid()) return *valeur;
    // The seconds are not shown.
    return dt.toString(kFormatDateHeure);
}

// Only the exact text "1" is a yes; a missing value gives "Non", like any other text.
QString ExportService::vDrapeau(const std::optional<QString>& valeur) {
    return valeur && *valeur == QLatin1String("1") ? QStringLiteral("Oui") : QStringLiteral("Non");
}

// With a start but no end, today's date closes the period in the name.
QString ExportService::typeVentes(std::optional<QDate> debut, std::optional<QDate> fin, const QDate& aujourdhui) {
    if (!debut) return QStringLiteral("ventes_tout");
    const QString f = datesstockage::kJour;
    return QStringLiteral("ventes_") + debut->toString(f) + QStringLiteral("_au_") +
           fin.value_or(aujourdhui).toString(f);
}

// Two exports of one type whose moments give the same text share a name, and the later one
// replaces the earlier.
QString ExportService::nomFichier(const QString& type, const QDateTime& moment) {
    return type + QLatin1Char('_') + moment.toString(datesstockage::kMomentFichier) + QStringLiteral(".csv");
}

// `operation` serves only the log; `type` begins the file name.
std::optional<QString> ExportService::exporter(const char* operation, const QString& type, const QString& sql,
                                               const QList<Colonne>& colonnes, const SqlParams& params) {
    // Checked before the query and outside the try, so a refusal reads nothing and is not logged
    // as a failed export.
    droits::exiger(session_, Droit::exporter, QStringLiteral("d'exporter des données"));
    QByteArray contenu;
    try {
        const DbResultat r = db_.query(sql, params);
        // A rough guess that saves reallocations, 96 bytes a row: 1000 rows reserve 96256 bytes.
        // Longer content simply grows.
        contenu.reserve(qsizetype(r.lignes.size()) * 96 + 256);
        // The UTF-8 byte order mark, by which a spreadsheet recognises the encoding; without it
        // accented letters may be misread.
        contenu.append("\xEF\xBB\xBF");
        QStringList champs;
        // The headings hold accents and are read as UTF-8; the field names below are plain ASCII,
        // so Latin-1 is enough.
        for (const Colonne& c : colonnes) champs << QString::fromUtf8(c.entete);
        contenu.append(csvLigne(champs).toUtf8()).append('\n');
        // Converted once for all the rows; the positions match those of `colonnes`.
        QList<QString> noms;
        for (const Colonne& c : colonnes) noms << QString::fromLatin1(c.champ);
        for (const DbLigne& l : r.lignes) {
            champs.clear();
            for (qsizetype i = 0; i < colonnes.size(); ++i) {
                const auto valeur = l.valeur(noms.at(i));
                switch (colonnes.at(i).format) {
                    case Format::texte:
                        // The apostrophe goes in before csvLigne quotes the field: once quoted,
                        // the text would start with a quote and its formula sign would no longer
                        // be seen.
                        champs << texteSansFormule(v(valeur));
                        break;
                    case Format::nombre:
                        // No apostrophe here: a negative number starts with "-" and would become
                        // text. vNum gives nothing but digits, a minus and a comma.
                        champs << vNum(valeur);
                        break;
                    case Format::date:
                        champs << texteSansFormule(vDate(valeur));  // an unreadable date stays as stored
                        break;
                    case Format::drapeau:
                        champs << vDrapeau(valeur);
                        break;
                }
            }
            contenu.append(csvLigne(champs).toUtf8()).append('\n');
        }
    } catch (const std::exception& e) {
        journal::erreur(QStringLiteral("ExportService.%1").arg(QLatin1String(operation)), e);
        throw;
    }
    // Reached only once the content is complete, so a query that fails halfway leaves no file
    // behind.
    return ecrire(type, contenu);
}

std::optional<QString> ExportService::ecrire(const QString& type, const QByteArray& contenu) {
    if (!racine::creerDossierPrive(dossier_)) {
        journal::erreur("ExportService.ecrire", QStringLiteral("dossier %1 impossible à créer").arg(dossier_));
        return std::nullopt;
    }
    // The clock is read at writing time, after the query, so the name carries the moment the file
    // was made.
    const QString chemin = QDir(dossier_).filePath(nomFichier(type, horloge_.maintenant()));
    // QSaveFile writes to a temporary file and puts it under the final name only at commit, so a
    // failure on the way leaves a previous file of that name intact.
    QSaveFile f(chemin);
    // The order counts: a short write, on a full disk for instance, stops the chain before the
    // commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size() || !f.commit()) {
        journal::erreur("ExportService.ecrire", QStringLiteral("%1 : %2").arg(chemin, f.errorString()));
        return std::nullopt;
    }
    // A file replaced keeps the rights of the one before: set them in every case.
    if (!QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        journal::erreur("ExportService.ecrire", QStringLiteral("%1 : droits du fichier non restreints").arg(chemin));
        // An export whose access could not be restricted is removed rather than kept, and the
        // caller gets no path.
        QFile::remove(chemin);
        return std::nullopt;
    }
    return chemin;
}

// Each mode's gross inflow, what came in or went out beside it and its net, so that a row adds up:
// cash = gross + advance repayments − refunds − expenses − credit notes paid − salary advances −
// exchange refunds, each other mode gross − its outflows; the three nets make the system's net. The
// "Dont" columns are already inside the gross inflows. The nets are reckoned here as the closing's
// own record reckons them; the differences are the stored ones.
std::optional<QString> ExportService::exporterArretsCaisse() {
    // Built once, at the first call. The second item of each entry is a field of the SELECT below,
    // the nets and the agent being names that it computes. Identifiers and counts go out as text,
    // since they need no decimal treatment.
    static const QList<Colonne> colonnes = {
        {"ID", "id", Format::texte},
        {"Période début", "periode_debut", Format::date},
        {"Période fin", "periode_fin", Format::date},
        {"Espèces système", "sys_especes", Format::nombre},
        {"Remboursements avance", "remboursements_avance_caisse", Format::nombre},
        {"Retours espèces", "retours_produits_especes", Format::nombre},
        {"Dépenses caisse", "depenses_caisse", Format::nombre},
        {"Avoirs payés espèces", "avoirs_payes_especes", Format::nombre},
        {"Avances salaire", "avances_salaire_caisse", Format::nombre},
        {"Retours échange espèces", "echange_retour_especes", Format::nombre},
        {"Net espèces", "net_especes", Format::nombre},
        {"Mobile système", "sys_mobile", Format::nombre},
        {"Avoirs payés mobile", "avoirs_payes_mobile", Format::nombre},
        {"Dépenses mobile", "depenses_caisse_mobile", Format::nombre},
        {"Retours échange mobile", "echange_retour_mobile", Format::nombre},
        {"Net mobile", "net_mobile", Format::nombre},
        {"Carte système", "sys_carte", Format::nombre},
        {"Avoirs payés carte", "avoirs_payes_carte", Format::nombre},
        {"Dépenses carte", "depenses_caisse_carte", Format::nombre},
        {"Retours échange carte", "echange_retour_carte", Format::nombre},
        {"Net carte", "net_carte", Format::nombre},
        {"Net système", "net_systeme", Format::nombre},
        {"Dont avoirs créés", "avoirs_crees", Format::nombre},
        {"Dont versements compte", "vers_compte_client", Format::nombre},
        {"Dont ajouts échange espèces", "echange_ajout_especes", Format::nombre},
        {"Dont ajouts échange mobile", "echange_ajout_mobile", Format::nombre},
        {"Dont ajouts échange carte", "echange_ajout_carte", Format::nombre},
        {"Virement", "sys_virement", Format::nombre},
        {"Crédit", "sys_credit", Format::nombre},
        {"Espèces comptées", "cnt_especes", Format::nombre},
        {"Mobile compté", "cnt_mobile", Format::nombre},
        {"Carte comptée", "cnt_carte", Format::nombre},
        {"Écart espèces", "ecart_especes", Format::nombre},
        {"Écart mobile", "ecart_mobile", Format::nombre},
        {"Écart carte", "ecart_carte", Format::nombre},
        {"Nb transactions", "nb_transactions", Format::texte},
        {"Notes", "notes", Format::texte},
        {"Date arrêt", "created_at", Format::date},
        {"Agent", "agent", Format::texte},
    };
    // The inner SELECT names the three nets so that the outer one can add them up. COALESCE counts
    // a missing part as 0; without it one NULL would empty the whole net. With 1000 gross cash, 50
    // of repayments, 100 of refunds and 200 of expenses, the cash net is 750; with 300 of mobile
    // and no card, the system's net is 1050. CONCAT_WS skips an empty first or last name, so no
    // stray space remains.
    return exporter(
        "exporterArretsCaisse", QStringLiteral("arrets_caisse"),
        QStringLiteral(
            "SELECT n.*, n.net_especes + n.net_mobile + n.net_carte AS net_systeme FROM (SELECT a.*, "
            "COALESCE(a.sys_especes, 0) + COALESCE(a.remboursements_avance_caisse, 0) - "
            "COALESCE(a.retours_produits_especes, 0) - COALESCE(a.depenses_caisse, 0) - "
            "COALESCE(a.avoirs_payes_especes, 0) - COALESCE(a.avances_salaire_caisse, 0) - "
            "COALESCE(a.echange_retour_especes, 0) AS net_especes, "
            "COALESCE(a.sys_mobile, 0) - COALESCE(a.avoirs_payes_mobile, 0) - COALESCE(a.depenses_caisse_mobile, 0) - "
            "COALESCE(a.echange_retour_mobile, 0) AS net_mobile, "
            "COALESCE(a.sys_carte, 0) - COALESCE(a.avoirs_payes_carte, 0) - COALESCE(a.depenses_caisse_carte, 0) - "
            "COALESCE(a.echange_retour_carte, 0) AS net_carte, "
            "COALESCE(CONCAT_WS(' ', NULLIF(u.prenom,''), NULLIF(u.nom,'')), '') AS agent "
            "FROM caisses_arrets a LEFT JOIN utilisateurs u ON u.id = a.cree_par) n "
            "ORDER BY n.periode_debut DESC, n.id DESC"),
        colonnes);
}

std::optional<QString> ExportService::exporterVentes(std::optional<QDate> debut, std::optional<QDate> fin) {
    static const QList<Colonne> colonnes = {
        {"ID", "id", Format::texte},
        {"Date", "created_at", Format::date},
        {"Client", "client_nom", Format::texte},
        {"Téléphone", "client_tel", Format::texte},
        {"Montant total", "montant_total", Format::nombre},
        {"Montant payé", "montant_paye", Format::nombre},
        {"Mode paiement", "mode_paiement", Format::texte},
        {"Statut", "statut", Format::texte},
    };
    // Read once, so that the default end and the file name rest on the same moment.
    const QDateTime maintenant = horloge_.maintenant();
    // Without a start, the period begins on 1 January 2000.
    const QDate du = debut.value_or(QDate(2000, 1, 1));
    // Without an end, the bound is the date it will be 24 hours from now, while the file name says
    // today.
    const QDate au = fin.value_or(maintenant.addSecs(24 * 3600).date());
    // Both days count in full, from the first instant of the first to 23:59:59 of the last.
    // startOfDay also copes with a day whose midnight is skipped by a clock change.
    const SqlParams p{{QStringLiteral("debut"), datesstockage::instant(du.startOfDay())},
                      {QStringLiteral("fin"), datesstockage::instant(QDateTime(au, QTime(23, 59, 59)))}};
    // A sale without a client stays in the list as "Client de passage", thanks to the left join.
    // No status is filtered out; the "Statut" column tells them apart.
    return exporter("exporterVentes", typeVentes(debut, fin, maintenant.date()),
                    QStringLiteral("SELECT f.id, f.created_at, COALESCE(c.nom, 'Client de passage') AS client_nom, "
                                   "COALESCE(c.telephone, '') AS client_tel, f.montant_total, f.montant_paye, "
                                   "f.mode_paiement, f.statut FROM folios f LEFT JOIN clients c ON c.id = f.client_id "
                                   "WHERE f.created_at >= :debut AND f.created_at <= :fin "
                                   "ORDER BY f.created_at DESC, f.id DESC"),
                    colonnes, p);
}

std::optional<QString> ExportService::exporterStock() {
    static const QList<Colonne> colonnes = {
        {"ID", "id", Format::texte},
        {"Nom", "nom", Format::texte},
        {"Référence", "reference", Format::texte},
        {"Catégorie", "categorie", Format::texte},
        {"Unité", "unite", Format::texte},
        {"Prix achat", "prix_achat", Format::nombre},
        {"Stock actuel", "stock_actuel", Format::nombre},
        {"Stock minimum", "stock_minimum", Format::nombre},
        {"PV standard", "pv_standard", Format::nombre},
        {"PV spécial 3", "pv_special3", Format::nombre},
        {"Actif", "actif", Format::drapeau},
    };
    // Inactive products are exported too, with "Non" in the last column.
    return exporter("exporterStock", QStringLiteral("stock_produits"),
                    QStringLiteral("SELECT id, nom, reference, categorie, unite, prix_achat, stock_actuel, "
                                   "stock_minimum, pv_standard, pv_special3, actif FROM tarifs "
                                   "ORDER BY categorie, nom, id"),
                    colonnes);
}

std::optional<QString> ExportService::exporterFournisseurs() {
    static const QList<Colonne> colonnes = {
        {"ID", "id", Format::texte},           {"Nom", "nom", Format::texte},
        {"Contact", "contact", Format::texte}, {"Téléphone", "telephone", Format::texte},
        {"Email", "email", Format::texte},     {"Adresse", "adresse", Format::texte},
        {"Notes", "notes", Format::texte},     {"Solde crédit", "solde_credit", Format::nombre},
        {"Actif", "actif", Format::drapeau},
    };
    // Takes inactive suppliers as well, marked by "Actif"; the id settles the order of equal
    // names.
    return exporter("exporterFournisseurs", QStringLiteral("fournisseurs"),
                    QStringLiteral("SELECT id, nom, contact, telephone, email, adresse, notes, solde_credit, actif "
                                   "FROM fournisseurs ORDER BY nom, id"),
                    colonnes);
}

std::optional<QString> ExportService::exporterClients() {
    static const QList<Colonne> colonnes = {
        {"ID", "id", Format::texte},
        {"Nom", "nom", Format::texte},
        {"Prénom", "prenom", Format::texte},
        {"Téléphone", "telephone", Format::texte},
        {"Adresse", "adresse", Format::texte},
        {"Type", "type_client", Format::texte},
        {"Solde", "solde", Format::nombre},
        {"Actif", "actif", Format::drapeau},
        {"Nb achats", "nb_achats", Format::texte},
        {"Total dépensé", "total_depense", Format::nombre},
        {"Dernier achat", "dernier_achat", Format::date},
    };
    // The 'ferme' condition sits in the join, not in a WHERE, so a client without any closed folio
    // keeps a row, with 0 purchases, 0 spent and no last date. An 'encaissement' folio is left out
    // of the count but adds to the total and to the last date: a closed sale paid 40 and an
    // encaissement of 10 give 1 purchase and 50 spent.
    return exporter("exporterClients", QStringLiteral("clients"),
                    QStringLiteral("SELECT c.id, c.nom, c.prenom, c.telephone, c.adresse, c.type_client, c.solde, "
                                   "c.actif, COUNT(DISTINCT CASE WHEN f.type_folio <> 'encaissement' THEN f.id END) "
                                   "AS nb_achats, "
                                   "COALESCE(SUM(f.montant_paye), 0) AS total_depense, "
                                   "MAX(f.created_at) AS dernier_achat FROM clients c "
                                   "LEFT JOIN folios f ON f.client_id = c.id AND f.statut = 'ferme' "
                                   "GROUP BY c.id ORDER BY c.nom, c.prenom, c.id"),
                    colonnes);
}
