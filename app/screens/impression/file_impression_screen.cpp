/*
 * Shows this post's print queue in two tabs and carries out what the user asks of a job: look,
 * print, preview, delete. Construction builds the widgets and then starts the loading; _charger
 * reads the four lists together, stores them and tells whether the visible content changed, and
 * afficher turns them into counts and cards. A card's touch or button leads to the detail or the
 * print question, whose answers end in _imprimer, _apercu or _supprimer. Work on the database or
 * the printer goes through a pair of functions, one that does the work without touching the screen
 * and one that receives the result. Printing and deleting finish with a new _charger, so the lists
 * follow the stored queue.
 */
#include "screens/impression/file_impression_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/apercu_pdf.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "screens/shared/widgets/barre_titre.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/dialog_detail_commande.h"
#include "screens/shared/widgets/composants_impression.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/formats_vente.h"
#include "services/caisse/arret_caisse_document.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/retours/avoirs_service.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/retours/echanges_produits_service.h"
#include "services/impression/file_impression_service.h"
#include "services/journaux/historique_vente_service.h"
#include "services/impression/impression_auto_service.h"
#include "services/parametres/parametres_service.h"
#include "services/retours/retour_produit_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/ticket_printer_config.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <tuple>

using namespace impressionecrans;

namespace ecran_file_impression {

// Result of one read, carried from the reading function of _charger to the one that stores it, so
// both tabs are updated from the same read.
struct ListesFile {
    QList<FileImpressionJob> ticketsAttente, ticketsImprimes, documentsAttente, documentsImprimes;
};

// What a card shows of a job: equal keys, same cards.
auto cleCarte(const FileImpressionJob& j) {
    // A field that _ligneJob starts to show must be added here too, otherwise a change in that
    // field alone leaves the old card on screen. The id counts although it is not displayed,
    // because the card's actions work on the job it was built from.
    return std::make_tuple(j.id, j.typeDocument, j.folioId, j.clientNom, j.montantTotal, j.posteOrigine, j.createdAt,
                           j.imprimeAt, j.erreur);
}

// Compares through cleCarte, so a difference in a field outside the key does not count as a
// change.
bool memesJobs(const QList<FileImpressionJob>& a, const QList<FileImpressionJob>& b) {
    return memesCartes(a, b, cleCarte);
}

// Folio 42 gives "N°42 — " followed by the client's name; with an empty name the dash simply ends
// the title.
QString titreJob(const FileImpressionJob& j) {
    return QStringLiteral("N°") + QString::number(j.folioId) + QStringLiteral(" — ") + j.clientNom;
}

icones::Glyphe glypheJob(const FileImpressionJob& j) { return j.estFacture() ? kDocument : icones::recu; }

// The kinds whose preview this post does not make: they print only.

struct DocumentApercu {
    // The branch of _apercu that matches the job's kind fills at most one of these optionals or
    // arretPdf. The receiving function finds out what to open by testing which one is set, so a
    // new kind needs a field here, a branch that fills it and a test that opens it.
    std::optional<BonCommandeVenteData> bon;
    std::optional<RecuVenteData> recu;
    std::optional<ArretCaisseTicketData> arretTicket;
    std::optional<RetourTicketData> retour;
    std::optional<Avoir> avoir;
    std::optional<EchangeTicketData> echange;
    std::optional<AvoirBoissonConsignation> consignation;
    std::optional<DeconsignationReimpression> deconsignation;
    std::optional<EchangeBoissonReimpression> echangeBoisson;
    QByteArray arretPdf;  // a closing's A4/A5 document goes to the print dialog, with no preview
    // Filled only for closings, credit notes and the drink consignment kinds, which hand it on as
    // a separate argument; it stays at its default for the others.
    ConfigCave boutique;
    // Read first for every kind: the ticket previews take their paper format, font and margins
    // from it.
    TicketPrinterConfig config;
    // Shown only when no document field is filled, so it must say why the document could not be
    // rebuilt.
    QString erreur;
};

}  // namespace ecran_file_impression

using namespace ecran_file_impression;

// The clock is kept by reference and its address is handed to the tasks, so it must outlive the
// screen and the work it has started.
FileImpressionScreen::FileImpressionScreen(DatabaseService* db, const SessionUtilisateur* session,
                                           ImpressionAutoService* impression, const Horloge& horloge, QWidget* parent)
    : MoniteurImpression(QStringLiteral("FileImpressionScreen"), db, session, impression, parent), horloge_(horloge) {
    // The widgets come before demarrer because afficher and montrerAutomate use the tab bar, bars
    // and lists without checking them for null.
    construire();
    demarrer();
}

// Builds the title, the tab bar and the pages. The tab index, the page index and the Onglet value
// are one and the same number, which the order of the additions below has to respect.
void FileImpressionScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    const BarreTitre titre = barreTitre(this, icones::imprimante, QStringLiteral("Impression"), TailleBarre::compacte);
    titre.titre->setObjectName(QStringLiteral("titreFileImpression"));
    v->addWidget(titre.barre);

    onglets_ = new QTabBar(this);
    onglets_->setObjectName(QStringLiteral("ongletsFileImpression"));
    // Both tabs start without text because afficher writes it together with the counts. The first
    // one added is index 0, tickets, and the second is index 1, documents.
    onglets_->addTab(QString());
    onglets_->addTab(QString());
    onglets_->setExpanding(true);
    onglets_->setDrawBase(false);
    v->addWidget(onglets_);

    QStackedWidget* pile = construirePile(this);
    // This inner stack holds the two tab pages and sits in the outer one, so switching tabs never
    // disturbs the state the outer stack shows.
    contenus_ = new QStackedWidget(pile);
    // contenus_ must already exist here, since _ongletFile makes it the parent of the page. The
    // pages go in the same order as the tabs because the signal connected below passes the tab
    // index straight on as the page index.
    contenus_->addWidget(_ongletFile(tickets));
    contenus_->addWidget(_ongletFile(documents));
    ajouterContenu(contenus_, QStringLiteral("la file d'impression"));
    connect(onglets_, &QTabBar::currentChanged, contenus_, &QStackedWidget::setCurrentIndex);
    v->addWidget(pile, 1);
    // Called once before anything is read so that the tabs have a text at once: with empty lists
    // they say "Tickets (0)" and "Documents A4-A5 (0)".
    afficher(true);
}

// Builds the page of one tab and records its bar and list under the index o, where afficher and
// montrerAutomate look for them. It must therefore run once for each Onglet value before either of
// those is called.
QWidget* FileImpressionScreen::_ongletFile(Onglet o) {
    auto* page = new QWidget(contenus_);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(12, 6, 12, 0);
    auto* colonne = new QWidget(page);
    // With the side margins of 12, a page up to 884 pixels wide is filled entirely; beyond that
    // the column stays at 860 so the cards do not stretch across a large screen.
    colonne->setMaximumWidth(860);
    auto* v = new QVBoxLayout(colonne);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* barre = new BarreImpressionAuto(QStringLiteral(" en attente d'impression"), colonne);
    barre->setObjectName(o == tickets ? QStringLiteral("barreTickets") : QStringLiteral("barreDocuments"));
    barres_[o] = barre;
    v->addWidget(barre);
    auto* liste = o == tickets ? new ListeDeuxSections(QStringLiteral("Aucun ticket en attente"),
                                                       QStringLiteral("Aucun ticket imprimé récemment"), colonne)
                               : new ListeDeuxSections(QStringLiteral("Aucune facture en attente"),
                                                       QStringLiteral("Aucune facture imprimée récemment"), colonne);
    listes_[o] = liste;
    v->addWidget(liste, 1);
    centre->addWidget(colonne);
    relierListe(liste);
    // The tab is captured by value, so each bar's switch keeps acting on its own group of jobs
    // whichever tab is visible when it is used.
    relierBarre(barre, [this, o](bool valeur) {
        if (o == tickets)
            auto_->setAutoTickets(valeur);
        else
            auto_->setAutoFactures(valeur);
    });
    return page;
}

QString FileImpressionScreen::etat() const { return etatPile(QStringLiteral("onglets")); }

// Without an automatic printer both bars receive three false values, and the test on dispo keeps
// the null pointer from being used. The running state belongs to the service and not to a tab, so
// both bars show a pass at the same time.
void FileImpressionScreen::montrerAutomate() {
    const bool dispo = auto_ != nullptr;
    barres_[tickets]->definirEtat(dispo && auto_->autoTickets(), dispo && auto_->enCours(), dispo);
    barres_[documents]->definirEtat(dispo && auto_->autoFactures(), dispo && auto_->enCours(), dispo);
}

void FileImpressionScreen::_charger() {
    // With no database there is nothing to read; returning here also leaves purge_ untouched.
    if (!db_) return sansLecture();
    DatabaseService* db = db_;
    // The first read starts with the purge of the jobs printed more than a week ago, so that what
    // the page lists is what stays.
    const bool purger = !purge_;
    // Set before the read is started, so later calls do not ask for the purge again, whatever
    // became of the first read.
    purge_ = true;
    // The first function works only on captured copies of pointers and a flag, and the second is
    // the one that changes the members. Keep any access to the screen in the second.
    relire(
        [db, session = session_, purger] {
            FileImpressionService file(*db, *session);
            if (purger) file.purgerAnciens();
            const QStringList& t = FileImpressionJob::typesTickets();
            const QStringList& d = FileImpressionJob::typesDocuments();
            // The four lists have the same type, so the compiler would not notice a swap: this
            // order must stay that of the fields of ListesFile.
            return ListesFile{file.getAImprimer(t), file.getImprimees(t), file.getAImprimer(d), file.getImprimees(d)};
        },
        [this](const ListesFile& l) {
            // The comparison has to precede the assignments below, which overwrite the lists it
            // compares with. One difference in any of the four lists is enough.
            const bool changees = !memesJobs(l.ticketsAttente, ticketsAttente_) ||
                                  !memesJobs(l.ticketsImprimes, ticketsImprimes_) ||
                                  !memesJobs(l.documentsAttente, documentsAttente_) ||
                                  !memesJobs(l.documentsImprimes, documentsImprimes_);
            // The lists are stored even when no card changes, because a field outside the card key
            // may differ and the accessors must return the latest read.
            ticketsAttente_ = l.ticketsAttente;
            ticketsImprimes_ = l.ticketsImprimes;
            documentsAttente_ = l.documentsAttente;
            documentsImprimes_ = l.documentsImprimes;
            return changees;
        });
}

// Refreshes the counts and the visible state on every call, but the cards only when they changed,
// since rebuilding them creates every widget again.
void FileImpressionScreen::afficher(bool cartesChangees) {
    onglets_->setTabText(tickets, QStringLiteral("Tickets (%1)").arg(ticketsAttente_.size()));
    onglets_->setTabText(documents, QStringLiteral("Documents A4-A5 (%1)").arg(documentsAttente_.size()));
    barres_[tickets]->definirCompte(ticketsAttente_.size());
    barres_[documents]->definirCompte(documentsAttente_.size());
    montrerPile();
    // While the first load is still running there are no jobs worth drawing, so only the counts
    // and the state are shown.
    if (chargement() || !cartesChangees) return;
    // Each card is created with the body of its own tab's list as parent, which is why the tab is
    // passed along with the jobs.
    auto cartes = [this](Onglet o, const QList<FileImpressionJob>& jobs) {
        QList<QWidget*> w;
        for (const FileImpressionJob& j : jobs) w << _ligneJob(j, listes_[o]->corps());
        return w;
    };
    // A single flag covers the four lists, so a change in one tab rebuilds the cards of both.
    listes_[tickets]->remplir(cartes(tickets, ticketsAttente_), cartes(tickets, ticketsImprimes_));
    listes_[documents]->remplir(cartes(documents, documentsAttente_), cartes(documents, documentsImprimes_));
}

// Builds the card of one job. Whatever it displays must also be part of cleCarte, which decides
// when cards are rebuilt.
QWidget* FileImpressionScreen::_ligneJob(const FileImpressionJob& job, QWidget* parent) {
    ContenuCarte c;
    statutCarte(c, job.imprimeAt.has_value(), job.erreur.has_value());
    c.titre = titreJob(job);
    c.sousTitre = job.libelleType() + QStringLiteral(" · ") + Formatters::dateHeure(job.createdAt);
    if (!job.posteOrigine.isEmpty()) c.sousTitre += QStringLiteral(" · ") + job.posteOrigine;
    // The failure appears on the row only while the job is unprinted. A job that has a print time
    // and still carries an error keeps a normal row, with the error in the tooltip set below.
    if (job.erreur && !job.imprimeAt) {
        c.sousTitre += QStringLiteral(" · échec");
        c.raison = *job.erreur;  // on the row, not only in a tooltip a touch screen never shows
    }
    c.montant = texteMontant(job.montantTotal, StyleMontant::ecran);
    // creerCarte hands the card's print button back through this pointer, so that it can be
    // connected separately from a touch on the card.
    QToolButton* imprimer = nullptr;
    CarteTouchable* carte = creerCarte(c, parent, &imprimer);
    carte->setProperty("jobId", job.id);
    if (job.erreur) carte->setToolTip(*job.erreur);
    // The job is captured by value because the reference points into a list that the next read
    // replaces, while the card and its connections live on.
    connect(imprimer, &QToolButton::clicked, this, [this, job] { _dialogueImpression(job); });
    connect(carte, &CarteTouchable::touchee, this, [this, job] { _voirDetail(job); });
    return carte;
}

// Fetches the lines of the job's document, then opens the detail dialog. The heading, the state,
// the total and the actions come from the job itself, so the dialog opens even when the lines
// cannot be read.
void FileImpressionScreen::_voirDetail(const FileImpressionJob& job) {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    ImpressionAutoService* automate = auto_;
    const Horloge* h = &horloge_;
    // The name is copied before the task starts, so the work function needs no access to the
    // session.
    const QString caissier = session_->userNomComplet();
    tache::lancer(
        this,
        [db, automate, h, caissier, job] {
            const ConfigCave boutique = ParametresLecture(*db).getConfig();
            // The lines of an order slip come from the automatic printer, which rebuilds the slip;
            // those of other kinds come from the sales history. Without a printer the list is
            // simply empty and the dialog uses its "Détail introuvable" text.
            if (job.estBonCommande()) {
                if (!automate) return QList<LigneVente>{};
                const auto bon = automate->construireBonCommande(job, boutique);
                return bon ? bon->lignes : QList<LigneVente>{};
            }
            // These kinds have no lines to look for, so the history is not queried; the dialog's
            // empty text then points to the preview instead.
            if (job.sansLignes()) return QList<LigneVente>{};
            const auto recu = HistoriqueVenteService(*db, *h).getRecuPourReimpression(job.folioId, boutique, caissier);
            return recu ? recu->lignes : QList<LigneVente>{};
        },
        [this, job](tache::Issue<QList<LigneVente>> r) {
            DetailCommande d;
            d.titre = job.libelleType() + QStringLiteral(" N°") + QString::number(job.folioId) + QStringLiteral(" — ") +
                      job.clientNom;
            d.icone = glypheJob(job);
            d.entetes << DetailCommande::Entete{Formatters::dateHeure(job.createdAt), {}, false};
            if (!job.posteOrigine.isEmpty())
                d.entetes << DetailCommande::Entete{QStringLiteral("Depuis : ") + job.posteOrigine, {}, false};
            // The print time is tested first, so a printed job is shown as printed even if it
            // carries an error. Without a print time, the presence of an error separates a failure
            // from a job that is merely waiting.
            if (job.imprimeAt)
                d.entetes << DetailCommande::Entete{QStringLiteral("Imprimé"), DetailCommande::Entete::Etat::fait,
                                                    true};
            else if (!job.erreur)
                d.entetes << DetailCommande::Entete{QStringLiteral("En attente d'impression"),
                                                    DetailCommande::Entete::Etat::enAttente, true};
            else
                d.entetes << DetailCommande::Entete{QStringLiteral("Échec — ") + *job.erreur,
                                                    DetailCommande::Entete::Etat::echec, true};
            // A failed read is passed on as such and not as an empty list, so it is not mistaken
            // for a document without lines. The retry runs _voirDetail again with the same job,
            // provided the screen still exists.
            if (r.ok())
                d.lignes = *r;
            else
                d.echec = DetailCommande::EchecLignes{r.echec.estInjoignable(),
                                                      [g = QPointer<FileImpressionScreen>(this), job] {
                                                          if (g) g->_voirDetail(job);
                                                      }};
            d.quoi = QStringLiteral("les lignes du document");
            d.total = job.montantTotal;
            d.largeur = 380;
            d.devise = true;
            // An empty list has two meanings: the kind never has lines, or its lines were not
            // found.
            d.texteVide = job.sansLignes() ? QStringLiteral("Utilisez « Aperçu » pour voir le détail.")
                                           : QStringLiteral("Détail introuvable");
            // This pointer becomes null when the screen is destroyed; the callbacks below test it
            // because they may run after that.
            QPointer<FileImpressionScreen> g(this);
            d.actions = [g, job](DialogueSuperpose* dlg) {
                if (!job.imprimeAt) {
                    // A job nobody will print (its document gone, its kind printed nowhere) can be dropped.
                    auto* supprimer = new QPushButton(QStringLiteral("Supprimer"), dlg->carte());
                    supprimer->setObjectName(QStringLiteral("supprimerJob"));
                    supprimer->setProperty("variante", "texte");
                    supprimer->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
                    supprimer->setCursor(Qt::PointingHandCursor);
                    QObject::connect(supprimer, &QPushButton::clicked, dlg, [g, dlg, job] {
                        // The detail is closed before the question is asked, and the confirmation
                        // belongs to the screen rather than to the dialog being closed.
                        dlg->fermer(0);
                        if (!g) return;
                        confirmer(g,
                                  {QStringLiteral("Supprimer de la file"),
                                   QStringLiteral("Ce document ne sera plus imprimé depuis la file d'impression."),
                                   QStringLiteral("Supprimer")},
                                  [g, job](bool oui) {
                                      // Deletes only on a yes, and only if the screen is still
                                      // there when the answer comes.
                                      if (oui && g) g->_supprimer(job);
                                  });
                    });
                    // Index 0 puts the deletion ahead of the actions already in the row.
                    dlg->actions()->insertWidget(0, supprimer);
                }
                // Printing from the detail asks the same question as the card's button, so the
                // preview can be chosen from here as well.
                actionImprimerDetail(dlg, job.imprimeAt.has_value(), [g, job] {
                    if (g) g->_dialogueImpression(job);
                });
            };
            ouvrirDetailCommande(this, d);
        });
}

// Asks what to do with the job and routes the answer to _imprimer or _apercu; any other answer
// leaves the job as it is. The wording names the document printer for an invoice and the ticket
// printer for the other kinds.
void FileImpressionScreen::_dialogueImpression(const FileImpressionJob& job) {
    QPointer<FileImpressionScreen> g(this);
    demanderImpression(this, glypheJob(job), job.libelleType() + QStringLiteral(" N°") + QString::number(job.folioId),
                       job.estFacture() ? QStringLiteral("Imprimer la facture A4/A5 sur l'imprimante document ?")
                                        : QStringLiteral("Imprimer sur l'imprimante ticket ?"),
                       [g, job](ChoixImpression c) {
                           if (!g) return;
                           if (c == ChoixImpression::imprimer) g->_imprimer(job);
                           if (c == ChoixImpression::apercu) g->_apercu(job);
                       });
}

// Prints one job through the automatic printer, the same service that runs the automatic passes,
// and reports the outcome in the message bar.
void FileImpressionScreen::_imprimer(const FileImpressionJob& job) {
    if (!auto_) {
        BarreMessage::erreur(this, QStringLiteral("Impression automatique indisponible sur ce poste"));
        return;
    }
    ImpressionAutoService* automate = auto_;
    // A reprint keeps the time of the first print.
    const bool marquer = !job.imprimeAt;
    // The work returns an optional text: empty means the job was printed, a text is the reason it
    // was not. A failure of the task itself arrives separately, through the Issue that wraps it.
    tache::lancer(
        this, [automate, job, marquer] { return automate->imprimerJobFileImpression(job, marquer); },
        [this, job](tache::Issue<std::optional<QString>> r) {
            // The task's own failure must be excluded first, because *r holds a value only on
            // success. In **r the first star opens the Issue and the second the optional text.
            if (!r.ok())
                BarreMessage::echec(this, r, QStringLiteral("Impression impossible."));
            else if (*r)
                BarreMessage::erreur(this, **r);
            else
                BarreMessage::succes(this, job.libelleType() + QStringLiteral(" N°") + QString::number(job.folioId) +
                                               QStringLiteral(" imprimé(e)"));
            // Done whatever the outcome, so that a new print time or a new error reaches the
            // cards.
            _charger();
        });
}

// Rebuilds the job's document from its folio in the work function, then opens the matching preview
// in the receiving one. It never marks the job as printed.
void FileImpressionScreen::_apercu(const FileImpressionJob& job) {
    if (!db_ || !session_ || !auto_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    ImpressionAutoService* automate = auto_;
    const Horloge* h = &horloge_;
    tache::lancer(
        this,
        [db, session, automate, h, job] {
            DocumentApercu a;
            a.config = automate->configPoste();
            const ConfigCave boutique = ParametresLecture(*db).getConfig();
            // The kinds are tested one after the other, and whatever no branch recognises is
            // treated as a sale receipt by the last one. A new kind therefore needs its own branch
            // before that.
            if (job.estBonCommande()) {
                a.bon = automate->construireBonCommande(job, boutique);
                if (!a.bon) a.erreur = QStringLiteral("Bon de commande introuvable (N°%1)").arg(job.folioId);
            } else if (job.estArret()) {
                // One lookup serves both forms of a closing: the ticket form keeps its data for a
                // preview, the other becomes a finished PDF in A4 or A5 according to the shop's
                // settings.
                const std::optional<ArretHistorique> arret = CaisseLecture(*db).getArretHistoriqueParId(job.folioId);
                if (!arret)
                    a.erreur = QStringLiteral("Arrêt de caisse introuvable (N°%1)").arg(job.folioId);
                else if (job.estArretTicket())
                    a.arretTicket = arret_caisse_document::arretCaisseTicketDataFromHistorique(*arret);
                else
                    a.arretPdf = arret_caisse_document::buildArretCaissePdf(
                        *arret, boutique, loadPdfFont({.bold = true}), loadPdfFont(),
                        arret_caisse_document::arretDocumentEnA4(boutique), h->maintenant());
                a.boutique = boutique;
            } else if (job.estRetour()) {
                a.retour = RetourProduitService(*db, *session, *h)
                               .getTicketPourReimpression(job.folioId, boutique, session->userNomComplet());
                if (!a.retour) a.erreur = QStringLiteral("Retour introuvable (N°%1)").arg(job.folioId);
            } else if (job.estAvoir()) {
                a.avoir = AvoirsService(*db, *session, *h).getAvoirById(job.folioId);
                if (!a.avoir) a.erreur = QStringLiteral("Avoir introuvable (N°%1)").arg(job.folioId);
                a.boutique = boutique;
            } else if (job.estEchange()) {
                a.echange = EchangesProduitsService(*db, *session).getEchangePourTicket(job.folioId, boutique);
                if (!a.echange) a.erreur = QStringLiteral("Échange introuvable (N°%1)").arg(job.folioId);
            } else if (job.estAvoirBoisson()) {
                // One service serves the three drink kinds; the inner else takes the exchange,
                // once the consignment and its return have been ruled out.
                AvoirsBoissonsService consignations(*db, *session, *h);
                if (job.estConsignation()) {
                    a.consignation = consignations.getConsignationById(job.folioId);
                    if (!a.consignation) a.erreur = QStringLiteral("Consignation introuvable (N°%1)").arg(job.folioId);
                } else if (job.estDeconsignation()) {
                    a.deconsignation = consignations.getDeconsignationPourReimpression(job.folioId);
                    if (!a.deconsignation)
                        a.erreur = QStringLiteral("Déconsignation introuvable (N°%1)").arg(job.folioId);
                } else {
                    a.echangeBoisson = consignations.getEchangePourReimpression(job.folioId);
                    if (!a.echangeBoisson) a.erreur = QStringLiteral("Échange introuvable (N°%1)").arg(job.folioId);
                }
                a.boutique = boutique;
            } else {
                // Receives the address of erreur so that the service can give its own reason when
                // it returns no receipt. Invoices come through here as well and are told apart
                // only when the preview opens.
                a.recu = automate->recuPourJob(job, &a.erreur);
            }
            return a;
        },
        [this, job](tache::Issue<DocumentApercu> r) {
            if (!r.ok()) return void(BarreMessage::echec(this, r, QStringLiteral("Aperçu impossible.")));
            const TicketPrinterConfig& c = r->config;
            // Only one field can be set, so the order matters only at the end, where the receipt
            // of an invoice is tested before any other receipt. If return 57 is not found, no
            // field is set, every test fails and the last branch shows "Retour introuvable
            // (N°57)".
            if (r->consignation)
                avoir_boisson_ticket_pdf::apercuConsignationTicket(this, *r->consignation, r->boutique, c.formatPapier,
                                                                   c.piedTicket, c.pdfPolice, c.pdfMargeHautMm,
                                                                   c.pdfMargeMm, c.pdfTaille);
            else if (r->deconsignation)
                avoir_boisson_ticket_pdf::apercuDeconsignationTicket(this, *r->deconsignation, r->boutique,
                                                                     c.formatPapier, c.piedTicket, c.pdfPolice,
                                                                     c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
            else if (r->echangeBoisson)
                avoir_boisson_ticket_pdf::apercuEchangeTicket(this, *r->echangeBoisson, r->boutique, c.formatPapier,
                                                              c.piedTicket, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                              c.pdfTaille);
            else if (r->retour)
                retour_ticket_pdf::apercuRetourTicket(this, *r->retour, c.formatPapier, c.piedTicket, c.pdfPolice,
                                                      c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
            else if (r->avoir)
                avoir_ticket_pdf::apercuAvoirTicket(this, *r->avoir, r->boutique, c.formatPapier, c.piedTicket,
                                                    c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
            else if (r->echange)
                echange_produit_ticket_pdf::apercuEchangeProduitTicket(this, *r->echange, c.formatPapier, c.piedTicket,
                                                                       c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                                       c.pdfTaille);
            else if (r->arretTicket)
                arret_caisse_ticket_pdf::apercuArretCaisseTicket(this, *r->arretTicket, r->boutique, c.formatPapier,
                                                                 c.piedTicket, c.pdfMargeHautMm, c.pdfMargeMm);
            else if (!r->arretPdf.isEmpty())
                imprimerPdfAvecDialogue(this, r->arretPdf, QStringLiteral("ArretCaisse"));
            else if (r->bon)
                apercuBonCommandeVenteTicket(this, *r->bon, c.formatPapier, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                             c.pdfTaille);
            else if (r->recu && job.estFacture())
                apercuRecuVente(this, *r->recu);
            else if (r->recu)
                apercuVenteTicket(this, *r->recu, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm,
                                  c.pdfMargeMm, c.pdfTaille, c.pdfMargeDroiteMm);
            else
                BarreMessage::erreur(this, r->erreur);
        });
}

// Removes the job from the queue by its id, once the confirmation asked by _voirDetail has been
// accepted. The sale or document behind the job is not addressed here.
void FileImpressionScreen::_supprimer(const FileImpressionJob& job) {
    if (!db_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const qint64 id = job.id;
    tache::lancer(
        this, [db, session, id] { return FileImpressionService(*db, *session).supprimer(id); },
        [this](tache::Issue<std::monostate> r) {
            if (r.ok())
                BarreMessage::succes(this, QStringLiteral("Document retiré de la file d'impression"));
            else
                BarreMessage::erreur(this, QStringLiteral("Impossible de retirer le document de la file."));
            // The reload also follows a failure, so the page shows what the queue really holds,
            // for instance when the job has already gone.
            _charger();
        });
}
