#pragma once

#include <QString>

#include <functional>
#include <memory>

// One repair of a damaged VOB file into a copy, as VOBRepairRun drives it. The real one is the probe
// engine's ZQVOBRepair (makeDefault); tests put in their own.
//
// The callback gets (0, percent) while the repair reads and (1, percent) once at the very end, also
// after stopRepair; it may come on any thread. The copy appears at the destination only when the
// repair finished whole.
class VOBRepairer
{
public:
    using CallBack = std::function<void(int message, int percentage)>;
    using Factory = std::function<std::unique_ptr<VOBRepairer>(const QString &src, const QString &dst)>;

    virtual ~VOBRepairer() = default;
    virtual void setCallBack(CallBack callBack) = 0;
    // Returns at once; false when the repair could not start (no finished message follows then).
    virtual bool startRepair() = 0;
    virtual void stopRepair() = 0;

    static std::unique_ptr<VOBRepairer> makeDefault(const QString &src, const QString &dst);
};
