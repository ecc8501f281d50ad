/*
 * Adapts ZQVOBRepair to the VOBRepairer interface, so that callers of makeDefault depend on the
 * interface alone.
 */
#include "VOBRepairer.h"

#include "ZQVOBRepair.h"

namespace {

class EngineRepairer : public VOBRepairer
{
public:
    EngineRepairer(const QString &src, const QString &dst)
        : m_repair(src, dst)
    {
    }
    void setCallBack(CallBack callBack) override
    {
        // The engine expects an int from its callback while the interface's returns nothing, so
        // the wrapper adds a constant 1.
        m_repair.setCallBack([callBack = std::move(callBack)](int message, int percentage) {
            callBack(message, percentage);
            return 1;
        });
    }
    bool startRepair() override { return m_repair.startRepair(); }
    void stopRepair() override { m_repair.stopRepair(); }

private:
    ZQVOBRepair m_repair;
};

} // namespace

std::unique_ptr<VOBRepairer> VOBRepairer::makeDefault(const QString &src, const QString &dst)
{
    return std::make_unique<EngineRepairer>(src, dst);
}
