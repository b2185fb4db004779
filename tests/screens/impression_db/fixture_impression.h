#pragma once
// The print queue page and the waiter-order monitor against the real database: a cashier signed in
// with the sale module and both pages' rights, this post's ticket printer a loopback listener, its
// document printer a recording print system, and the post's automatic printer over the test server.

// The cases name only the settings they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/widgets/barre_message.h"
#include "core/utils/horloge.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/impression/spouleur_cups.h"
#include "platform/preferences.h"
#include "screens/shared/widgets/composants_impression.h"
#include "screens/shared/services_application.h"
#include "services/commun/database_service.h"
#include "services/impression/file_impression_service.h"
#include "services/impression/impression_auto_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/imprimante_guettee.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"
#include "tolvane/pdf_printing.h"

#include <QApplication>
#include <QLabel>
#include <QMutex>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace impressionecran {

// A print system with one default printer that keeps every PDF handed to it.
class SystemeEnregistreur : public tolvane::PdfPrintingPlugin {
public:
    QList<tolvane::PrinterInfo> printers(QString*) override { return {{QStringLiteral("Bureau"), true}}; }
    QString defaultPrinter() override { return QStringLiteral("Bureau"); }
    bool printPdf(const QString&, const QByteArray& pdf, const QString&, QString*) override {
        QMutexLocker v(&m_);
        travaux_ << pdf;
        return true;
    }
    bool printRaw(const QString&, const QByteArray&, const QString&, QString*) override { return false; }
    bool printWithDialog(QWidget*, const QByteArray& pdf, const QString& travail, QString*) override {
        QMutexLocker v(&m_);
        dialogues_ << qMakePair(travail, pdf);
        return true;
    }
    bool savePdf(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }
    qsizetype nbTravaux() {
        QMutexLocker v(&m_);
        return travaux_.size();
    }

    // What went through the print dialog: job name and document.
    QList<QPair<QString, QByteArray>> dialogues() {
        QMutexLocker v(&m_);
        return dialogues_;
    }

private:
    QMutex m_;
    QList<QByteArray> travaux_;
    QList<QPair<QString, QByteArray>> dialogues_;
};

class ImpressionDb : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        viderPreferences();
        brancherImprimante(true);
        caissier.prenom = QStringLiteral("Kofi");
        caissier.nom = QStringLiteral("Traoré");
        caissier.connecterComme(QStringLiteral("caissier"), {1, 101, 118, 119});
        caissier.boutique = QStringLiteral("Cave Akwaba");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Traoré', 'Kofi', 'awa', 'caissier')");
        produit_ =
            sql("INSERT INTO tarifs (nom, pv_standard, qte_par_casier) VALUES ('Castel 65cl', 500, 12)").dernierId;
        automate = nouvelAutomate(db());
        sv.db = &db();
        sv.session = &caissier;
        sv.impressionAuto = automate.get();
    }
    void TearDown() override {
        fenetre.reset();
        tache::attendreFin();
        if (automate) automate->dispose();
        automate.reset();
        viderPreferences();
        BaseDeDonneesTest::TearDown();
    }

    void viderPreferences() {
        QSettings s(preferences::fichier(), QSettings::IniFormat);
        s.clear();
        s.sync();
        imprimantePoste.invaliderConfig();
    }
    // This post's ticket printer: the loopback listener, or ticket printing switched off.
    void brancherImprimante(bool actif) {
        TicketPrinterConfig c{.actif = actif, .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()};
        c.sauvegarder();
        imprimantePoste.invaliderConfig();
    }
    // A post's automatic printer, on this post's printer unless told.
    std::unique_ptr<ImpressionAutoService> nouvelAutomate(DatabaseService& poste, ImprimanteTicket* ticket = nullptr) {
        return std::make_unique<ImpressionAutoService>(caissier, poste, ticket ? *ticket : imprimantePoste,
                                                       Horloge::systeme(),
                                                       ImpressionAutoService::Dependances{[this] { return &systeme; }});
    }

    // A paid sale of 3 × 500 named after `client`; returns the payment folio.
    qint64 vente(const QString& client = QStringLiteral("Awa")) {
        const qint64 enc = sql("INSERT INTO folios (type_folio, statut, client_nom_cache, montant_total, montant_paye, "
                               "mode_paiement) VALUES ('encaissement', 'ferme', :c, 1500, 2000, 'especes')",
                               {{"c", client}})
                               .dernierId;
        const qint64 cmd = sql("INSERT INTO folios (type_folio, statut, encaissement_id, montant_total) "
                               "VALUES ('commande', 'ferme', :enc, 1500)",
                               {{"enc", enc}})
                               .dernierId;
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) "
            "VALUES (:f, :p, 3, 500, 1500)",
            {{"f", cmd}, {"p", produit_}});
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) "
            "VALUES (:f, 1500, 2000, 'especes')",
            {{"f", enc}});
        return enc;
    }
    // A stored closing of register 1.
    qint64 arret() {
        return qint64(sql("INSERT INTO caisses_arrets (caisse_id, cree_par, created_at, periode_debut, periode_fin, "
                          "sys_especes, cnt_especes) VALUES (1, 7, NOW(), NOW() - INTERVAL 8 HOUR, NOW(), 1500, 1500)")
                          .dernierId);
    }
    // A waiter's open order of `n` × 500, not printed yet; `createur` empty leaves its creator unknown.
    qint64 commandeServeur(const QString& table, int n, const QString& createur = QStringLiteral("Moussa Koné")) {
        const qint64 f = sql("INSERT INTO folios (type_folio, statut, client_nom_cache, montant_total, "
                             "origine_commande, agent_nom_cache) VALUES ('commande', 'en_attente', :t, :m, "
                             "'serveur', :a)",
                             {{"t", table},
                              {"m", Montant::unites(500 * n)},
                              {"a", createur.isEmpty() ? SqlValeur() : SqlValeur(createur)}})
                             .dernierId;
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) "
            "VALUES (:f, :p, :q, 500, :m)",
            {{"f", f}, {"p", produit_}, {"q", n}, {"m", Montant::unites(500 * n)}});
        return f;
    }
    qint64 enfiler(const QString& type, qint64 folio, const QString& client = QStringLiteral("Awa"),
                   const QString& poste = QStringLiteral("caisse2")) {
        // As another post queued it: its login, or none.
        return qint64(sql("INSERT INTO file_impression (type_document, folio_id, client_nom_cache, montant_cache, "
                          "poste_origine, cree_par) VALUES (:type, :folio, :client, 1500, :poste, :par)",
                          {{"type", type},
                           {"folio", folio},
                           {"client", client.isEmpty() ? SqlValeur() : SqlValeur(client)},
                           {"poste", poste.isEmpty() ? SqlValeur() : SqlValeur(poste)},
                           {"par", poste.isEmpty() ? SqlValeur() : SqlValeur(qint64(2))}})
                          .dernierId);
    }
    bool imprime(qint64 job) {
        return compter("file_impression", "id = :id AND imprime_at IS NOT NULL", {{"id", job}}) == 1;
    }
    QString erreurDe(qint64 job) { return valeur("SELECT erreur FROM file_impression WHERE id = :id", {{"id", job}}); }
    // Waits until the loopback printer has received `n` jobs, and checks that no more came.
    bool recu(int n) {
        return testsupport::attendre([&] { return imprimante.travaux().size() >= n; }) &&
               imprimante.travaux().size() == n;
    }

    // The screen in a window of that size, once its first read is done.
    template <class Ecran>
    Ecran* ouvrir(Ecran* e, QSize taille = {900, 600}) {
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(taille);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        e->setParent(fenetre.get());
        v->addWidget(e);
        fenetre->show();
        if (!testsupport::attendre([e] { return e->chargementsTermines() > 0; }, 20000)) return nullptr;
        QApplication::processEvents();
        return e;
    }
    // Waits for the next load of the screen to end.
    template <class Ecran>
    bool rechargee(Ecran* e, int apres) {
        return testsupport::attendre([&] { return e->chargementsTermines() > apres && tache::enCours() == 0; }, 20000);
    }
    QString barre() {
        BarreMessage* b = BarreMessage::courante(fenetre.get());
        return b ? b->texte() : QString();
    }
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(fenetre.get());
        return d.isEmpty() ? nullptr : d.first();
    }
    static QString texteDe(QWidget* carte, const char* nom) {
        auto* l = carte->findChild<QLabel*>(QString::fromLatin1(nom));
        return l ? l->text() : QString();
    }
    static QString textesDe(QWidget* w) {
        QStringList t;
        for (auto* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) t << l->text();
        return t.join(u'|');
    }

    testimpression::EcouteurImprimante imprimante;
    // This post's printer over its stored settings.
    ImprimantePoste imprimantePoste;
    SystemeEnregistreur systeme;
    FauxSession caissier;
    std::unique_ptr<ImpressionAutoService> automate;
    // What the main page and its routes are given: this test's database, session and printer.
    ServicesApplication sv{imprimantePoste};
    std::unique_ptr<QWidget> fenetre;
    qint64 produit_ = 0;
};

}  // namespace impressionecran
