/*
 * Turns raw form text and detection results into printer and terminal settings and into messages
 * for the user. The functions hold no state: each works from its arguments alone, and only the
 * field copy writes to one of them. A missing value travels as an empty optional, which callers
 * replace with a default or a fallback sentence.
 */
#include "screens/parametres/peripheriques_etat.h"

#include <QUrl>

namespace peripheriquesecran {

// Blank text, "12a" or a number beyond 64 bits gives nothing, while " 12 " gives 12.
std::optional<qint64> entierDecimal(const QString& texte) {
    bool ok = false;
    const qint64 n = texte.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

void copierChampsTexte(TicketPrinterConfig& c, const std::function<QString(const char*)>& t) {
    c.wifiIp = t("_ipCtrl").trimmed();
    // An unreadable port becomes 9100 whatever was configured before, unlike the tpe numbers
    // below, which keep their current value.
    c.wifiPort = entierDecimal(t("_portCtrl")).value_or(9100);
    c.piedTicket = t("_piedCtrl").trimmed();
    c.afficheurCmdTailleL1 = t("_cmdTailleL1Ctrl").trimmed();
    c.afficheurCmdTailleReset = t("_cmdTailleResetCtrl").trimmed();
    c.balancePattern = t("_balancePatternCtrl").trimmed();
    c.tpeNom = t("_tpeNomCtrl").trimmed();
    // The template keeps its spaces: they are sent to the terminal.
    c.tpeGabaritCommande = t("_tpeGabaritCtrl");
    c.tpeMotApprouve = t("_tpeMotApprouveCtrl").trimmed();
    c.tpeMotRefuse = t("_tpeMotRefuseCtrl").trimmed();
    c.tpeIp = t("_tpeIpCtrl").trimmed();
    c.tpeIpPort = entierDecimal(t("_tpeIpPortCtrl")).value_or(c.tpeIpPort);
    c.tpeTimeoutSecondes = entierDecimal(t("_tpeTimeoutCtrl")).value_or(c.tpeTimeoutSecondes);
    c.tpeSdkLien = t("_tpeSdkLienCtrl").trimmed();
}

bool lienTelechargementValide(const QString& lien) {
    const QUrl u(lien.trimmed(), QUrl::StrictMode);
    const QString schema = u.scheme().toLower();
    return u.isValid() && (schema == u"http" || schema == u"https") && !u.host().isEmpty();
}

// Only an absent reply gives the long explanation; an empty but present one is shown between
// quotes.
QString texteDetectionAfficheur(const std::optional<QString>& reponse) {
    if (reponse) return QStringLiteral("Réponse reçue : \"%1\"").arg(*reponse);
    return QStringLiteral(
        "Aucune réponse du périphérique — c'est normal pour la plupart des afficheurs bas de gamme "
        "(liaison TX uniquement, sans retour possible). Si votre modèle accepte des codes de taille de "
        "police, activez \"Personnalisé\" ci-dessous et reportez-les depuis son manuel.");
}

QString texteDetectionTpe(const std::optional<QString>& modele) {
    if (modele) return QStringLiteral("Détecté : ") + *modele;
    return QStringLiteral(
        "Aucun TPE détecté — résultat normal pour de nombreux modèles (interface série générique sans "
        "nom de marque exploitable).");
}

std::optional<QString> texteCodeLu(const QString& saisie, const QDateTime& moment) {
    const QString code = saisie.trimmed();
    if (code.isEmpty()) return std::nullopt;
    // Both values go into one arg call, so a scanned code containing "%2" is not itself replaced
    // by the time.
    return QStringLiteral("Code détecté : \"%1\" (%2)").arg(code, moment.toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace peripheriquesecran
