// The device status window: made once, hidden, with the frame; each hardware
// search gives it the list of what was found, and it is shown after Tools >
// Find Hardware and at the end of start-up when a recorder was found.
#include "frame/MainFrame.h"

#include "frame/DeviceStatusDialog.h"
#include "shared/FrameIds.h"

void CMainFrame::CreateDeviceStatusDialog()
{
    m_device_status = new DeviceStatusDialog(this, ID_DEVICE_STATUS_DIALOG, _("DeviceStatusDialog"), wxDefaultPosition,
                                             wxSize(500, 400), DeviceStatusDialog::DEFAULT_STYLE);
}

void CMainFrame::ShowDeviceStatus()
{
    if (!m_device_status)
        return;
    m_device_status->Show();
    m_device_status->Raise();
}
