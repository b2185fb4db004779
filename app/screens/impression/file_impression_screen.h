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
#include "screens/shared/moniteur_impression.h"

#include <QList>

class Horloge;
class QStackedWidget;
class QTabBar;

class FileImpressionScreen : public MoniteurImpression {
    Q_OBJECT
public:
    enum Onglet { tickets = 0, documents = 1 };

    // `horloge` dates what the rebuilt documents lack and the closings' previews.
    FileImpressionScreen(DatabaseService* db, const SessionUtilisateur* session, ImpressionAutoService* impression,
                         const Horloge& horloge, QWidget* parent = nullptr);

    void _charger() override;
    void _voirDetail(const FileImpressionJob& job);
    void _dialogueImpression(const FileImpressionJob& job);
    // The answers of the print question and of the delete confirmation.
    void _imprimer(const FileImpressionJob& job);
    void _apercu(const FileImpressionJob& job);
    void _supprimer(const FileImpressionJob& job);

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
    void montrerAutomate() override;
    void afficher(bool cartesChangees) override;

private:
    void construire();
    QWidget* _ongletFile(Onglet o);
    QWidget* _ligneJob(const FileImpressionJob& job, QWidget* parent);

    const Horloge& horloge_;
    bool purge_ = false;

    QList<FileImpressionJob> ticketsAttente_;
    QList<FileImpressionJob> ticketsImprimes_;
    QList<FileImpressionJob> documentsAttente_;
    QList<FileImpressionJob> documentsImprimes_;

    QTabBar* onglets_ = nullptr;
    QStackedWidget* contenus_ = nullptr;
    impressionecrans::BarreImpressionAuto* barres_[2] = {nullptr, nullptr};
    impressionecrans::ListeDeuxSections* listes_[2] = {nullptr, nullptr};
};
