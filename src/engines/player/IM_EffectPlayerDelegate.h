#pragma once

#include <QList>
#include <QPointer>

class IM_EffectPlayer;

// Receives the playback reports of effect players. Every message is optional (a default body that
// does nothing) and carries the player. Reports arrive on the main thread, never inside the call that
// caused them: start when playback begins after play(), progress while the position moves, stop at
// the end of the item or after stop().
//
// A delegate is not owned by the players that report to it. Destroying it detaches it from every
// player it is set on, so a player never reports to a destroyed delegate. Use on the main thread.
class IM_EffectPlayerDelegate
{
public:
    IM_EffectPlayerDelegate() = default;
    IM_EffectPlayerDelegate(const IM_EffectPlayerDelegate &) { }
    IM_EffectPlayerDelegate &operator=(const IM_EffectPlayerDelegate &) { return *this; }
    virtual ~IM_EffectPlayerDelegate();

    virtual void playerDidStartPlay(IM_EffectPlayer &player) { (void)player; }
    virtual void playerDidChangedProgress(IM_EffectPlayer &player) { (void)player; }
    virtual void playerDidStop(IM_EffectPlayer &player) { (void)player; }

private:
    friend class IM_EffectPlayer;
    QList<QPointer<IM_EffectPlayer>> m_players;
};
