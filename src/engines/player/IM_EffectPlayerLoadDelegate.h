#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class IM_EffectPlayer;

// Told once when a replacement audio file that changedAudioFile() accepted has been loaded (error
// empty) or could not be (error says why). Arrives on the main thread. Like IM_EffectPlayerDelegate,
// destroying it detaches it from the players it is set on.
class IM_EffectPlayerLoadDelegate
{
public:
    IM_EffectPlayerLoadDelegate() = default;
    IM_EffectPlayerLoadDelegate(const IM_EffectPlayerLoadDelegate &) { }
    IM_EffectPlayerLoadDelegate &operator=(const IM_EffectPlayerLoadDelegate &) { return *this; }
    virtual ~IM_EffectPlayerLoadDelegate();

    virtual void playerDidLoadFile(IM_EffectPlayer &player, const QString &error)
    {
        (void)player;
        (void)error;
    }

private:
    friend class IM_EffectPlayer;
    QList<QPointer<IM_EffectPlayer>> m_players;
};
