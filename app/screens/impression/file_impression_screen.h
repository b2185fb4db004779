#pragma once
// "Impression": the shop's print queue as this post sees it, in two tabs (tickets, A4/A5 documents),
// each with its pending jobs (oldest first) and its recently printed ones (at most 50, last printed
// first). The tab's switch turns this post's automatic printing of its group on and off; "Vérifier"
// starts a pass at once; a job can be looked at, printed, reprinted (its first print time kept),
// previewed, or deleted while pending. It reads and writes the queue only through the queue service
// and prints only through the automatic printer. It reloads when it opens, when pulled down, after a
// manual print and at each notification of the automatic printer (twice per pass); the cards are
// rebuilt only when what they show has changed.

#include "models/file_impression.h"
#include "screens/shared/widgets/composants_impression.h"

#include <QList>
#include <QWidget>

class DatabaseService;
class ImpressionAutoService;
class QStackedWidget;
class QTabBar;
class SessionUtilisateur;
namespace impressionecrans {
class BarreImpressionAuto;
class ListeDeuxSections;
}  // namespace impressionecrans

class FileImpressionScreen : public QWidget {
    Q_OBJECT
public:
    enum Onglet { tickets = 0, documents = 1 };

    FileImpressionScreen(DatabaseService* db, const SessionUtilisateur* session, ImpressionAutoService* impression,
                         QWidget* parent = nullptr);

    void _charger();
    void _voirDetail(const FileImpressionJob& job);
    void _dialogueImpression(const FileImpressionJob& job);
    // The answers of the print question and of the delete confirmation.
    void _imprimer(const FileImpressionJob& job);
    void _apercu(const FileImpressionJob& job);
    void _supprimer(const FileImpressionJob& job);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    const QList<FileImpressionJob>& ticketsEnAttente() const { return ticketsAttente_; }
    const QList<FileImpressionJob>& ticketsImprimes() const { return ticketsImprimes_; }
    const QList<FileImpressionJob>& documentsEnAttente() const { return documentsAttente_; }
    const QList<FileImpressionJob>& documentsImprimes() const { return documentsImprimes_; }
    QTabBar* onglets() const { return onglets_; }
    impressionecrans::BarreImpressionAuto* barre(Onglet o) const { return barres_[o]; }
    impressionecrans::ListeDeuxSections* liste(Onglet o) const { return listes_[o]; }
    // "chargement" until the first load ends, then "onglets".
    QString etat() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void construire();
    QWidget* _ongletFile(Onglet o);
    QWidget* _ligneJob(const FileImpressionJob& job, QWidget* parent);
    void _onAutoChanged();
    void suivreAutomate();
    void afficher(bool cartesChangees);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImpressionAutoService* auto_;
    bool chargement_ = true;
    impressionecrans::Relectures relectures_;
    bool purge_ = false;
    int chargementsTermines_ = 0;

    QList<FileImpressionJob> ticketsAttente_;
    QList<FileImpressionJob> ticketsImprimes_;
    QList<FileImpressionJob> documentsAttente_;
    QList<FileImpressionJob> documentsImprimes_;

    QTabBar* onglets_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QStackedWidget* contenus_ = nullptr;
    QWidget* attente_ = nullptr;
    impressionecrans::BarreImpressionAuto* barres_[2] = {nullptr, nullptr};
    impressionecrans::ListeDeuxSections* listes_[2] = {nullptr, nullptr};
};
