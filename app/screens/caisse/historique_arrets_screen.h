#pragma once
// "Historique des arrêts": the active closings of a period (newest first, at most 100) for one
// register or all, searched by agent, as a table on wide screens and cards on narrow ones, with
// their totals in the footer. A closing opens its detail, from which it is reprinted (roll ticket or
// A4/A5 document) or, when it is the latest of its register, cancelled. The list itself prints as a
// PDF that bears the period of the list loaded, whatever the date buttons show meanwhile.

#include "core/utils/horloge.h"
#include "models/arret_caisse.h"
#include "models/parametres.h"
#include "services/caisse/caisse_service.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class BarrePeriode;
class DialogueSuperpose;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class ImprimanteTicket;
class SessionUtilisateur;

class HistoriqueArretsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDelaiRechercheMs = 400;

    // The clock gives the period shown at opening and the printing date of the list.
    HistoriqueArretsScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                           QWidget* parent, const Horloge& horloge);
    ~HistoriqueArretsScreen() override;

    void _chargerCaisses();
    void _charger();
    void _onAgentChanged(const QString& texte);
    void _ouvrirDetail(const ArretHistorique& arret);
    bool _estDernierActif(const ArretHistorique& arret) const;
    void _confirmerAnnulation(const ArretHistorique& arret);
    void _imprimerArretHistorique(const ArretHistorique& arret);
    void _imprimerArretHistoriqueA4A5(const ArretHistorique& arret, const ConfigCave& config);
    void _imprimerListe();
    // The list PDF as "Imprimer liste" builds it: the loaded closings and the period they were loaded for.
    QByteArray listePdf(const ConfigCave& config) const;

    // Whether the signed-in user may cancel this closing: its creator, or a manager or administrator.
    static bool peutAnnuler(const ArretHistorique& arret, std::optional<qint64> userId, const QString& role);
    // The latest-active rule over a list of closings.
    static bool estDernierActifParmi(const ArretHistorique& arret, const QList<ArretHistorique>& liste);

    // The date buttons' choice; neither reloads the list.
    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    void choisirCaisse(std::optional<qint64> caisseId);

    const QList<ArretHistorique>& arrets() const { return arrets_; }
    const QList<Caisse>& caisses() const { return caisses_; }
    QDate du() const { return du_; }
    QDate au() const { return au_; }
    QDate duCharge() const { return duCharge_; }
    QDate auCharge() const { return auCharge_; }
    bool enChargement() const { return chargement_; }
    int chargementsLances() const { return lances_; }
    int chargementsTermines() const { return termines_; }
    bool modeTableau() const { return tableau_; }
    bool rechercheEnAttente() const;
    QLineEdit* champRecherche() const { return recherche_; }
    QComboBox* listeCaisses() const { return choixCaisse_; }
    QPushButton* boutonImprimerListe() const { return imprimerListe_; }
    QLabel* texteVide() const { return vide_; }
    QWidget* pied() const { return pied_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireFiltres();
    QWidget* construireEntete();
    QWidget* construireListe();
    void afficher();
    void afficherDates();
    void _construirePied();
    QWidget* ligneTableau(const ArretHistorique& a, int rang);
    QWidget* carte(const ArretHistorique& a);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::optional<CaisseService> _service;
    QList<ArretHistorique> arrets_;
    QList<Caisse> caisses_;
    // The registers' drop-down is read until one read succeeds, with each read of the closings.
    bool caissesLues_ = false;
    bool lectureCaisses_ = false;
    std::optional<qint64> caisse_;
    bool chargement_ = false;
    QDate du_;
    QDate au_;
    QDate duCharge_;
    QDate auCharge_;
    int lances_ = 0;
    int termines_ = 0;
    bool tableau_ = true;

    QTimer* minuterie_ = nullptr;
    QWidget* barre_ = nullptr;
    BarrePeriode* barrePeriode_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QComboBox* choixCaisse_ = nullptr;
    QPushButton* imprimerListe_ = nullptr;
    QWidget* contenu_ = nullptr;
    QWidget* indicateur_ = nullptr;
    QLabel* vide_ = nullptr;
    QWidget* entete_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
    QWidget* listeWidget_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* pied_ = nullptr;
    QVBoxLayout* piedDisposition_ = nullptr;
};
