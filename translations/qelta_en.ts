<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Application</name>
    <message>
        <source>AVR烧写软件</source>
        <translation>AVR Programmer</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>only %1 of %2 bytes could be written</source>
        <translation>only %1 of %2 bytes could be written</translation>
    </message>
</context>
<context>
    <name>FuseFile</name>
    <message>
        <source>Cannot save the fuse settings file %1: %2</source>
        <translation>Cannot save the fuse settings file %1: %2</translation>
    </message>
</context>
<context>
    <name>FuseReadback</name>
    <message>
        <source>It is a directory</source>
        <translation>It is a directory</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Cannot open file &quot;%1&quot;. %2</translation>
    </message>
</context>
<context>
    <name>IntegerText</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>TChildProcess</name>
    <message>
        <source>Cannot perform this operation when process is running</source>
        <translation>Cannot perform this operation when process is running</translation>
    </message>
    <message>
        <source>System Error.  Code: %1.
%2</source>
        <translation>System Error.  Code: %1.
%2</translation>
    </message>
    <message>
        <source>Process is not running</source>
        <translation>Process is not running</translation>
    </message>
</context>
<context>
    <name>TFailureExplainer</name>
    <message>
        <source>提示：这个 avrdude 不认识编程器 %1。</source>
        <translation>Hint: this avrdude does not know the programmer %1.</translation>
    </message>
    <message>
        <source>请把一个完整的 avrdude 放到 %1。</source>
        <translation>Please put a complete avrdude at %1.</translation>
    </message>
    <message>
        <source>提示：这个 avrdude 编译时没有带并口支持，不认识并口编程器 %1。</source>
        <translation>Hint: this avrdude was built without parallel-port support and does not know the parallel-port programmer %1.</translation>
    </message>
    <message>
        <source>请改用 USBasp，或者把一个带并口支持的 avrdude 放到 %1。</source>
        <translation>Please use a USBasp instead, or put an avrdude with parallel-port support at %1.</translation>
    </message>
    <message>
        <source>提示：找到了 USBasp，但当前用户没有权限使用它。</source>
        <translation>Hint: the USBasp was found, but the current user has no permission to use it.</translation>
    </message>
    <message>
        <source>USBasp 的 udev 规则已经安装：请重新插拔 USBasp，或者注销后重新登录，再试一次。</source>
        <translation>The udev rule for the USBasp is installed: please unplug the USBasp and plug it in again, or log out and in again, then try once more.</translation>
    </message>
    <message>
        <source>请安装 USBasp 的 udev 规则（Debian 的 avrdude 软件包带有 60-avrdude.rules），然后重新插拔 USBasp 或重新登录。</source>
        <translation>Please install the udev rule for the USBasp (Debian&apos;s avrdude package comes with 60-avrdude.rules), then unplug and replug the USBasp or log in again.</translation>
    </message>
    <message>
        <source>请为 USBasp 安装 libusb 驱动（libusb-win32 或 WinUSB）。</source>
        <translation>Please install a libusb driver for the USBasp (libusb-win32 or WinUSB).</translation>
    </message>
    <message>
        <source>提示：没有找到 USBasp（USB 设备 16c0:05dc）。请检查它是否插好，或者换一个 USB 口、一根 USB 线再试。</source>
        <translation>Hint: no USBasp found (USB device 16c0:05dc). Please check that it is plugged in, or try another USB port or cable.</translation>
    </message>
    <message>
        <source>提示：没有 %1：这台电脑没有并口。</source>
        <translation>Hint: there is no %1: this computer has no parallel port.</translation>
    </message>
    <message>
        <source>请改用 USBasp，或者在 BIOS 里打开并口。</source>
        <translation>Please use a USBasp instead, or enable the parallel port in the BIOS.</translation>
    </message>
    <message>
        <source>提示：没有 %1：并口驱动 ppdev 没有加载。</source>
        <translation>Hint: there is no %1: the parallel-port driver ppdev is not loaded.</translation>
    </message>
    <message>
        <source>请以 root 身份运行 modprobe ppdev（或者以 root 身份运行 %1），然后再试。</source>
        <translation>Please run modprobe ppdev as root (or run %1 as root), then try again.</translation>
    </message>
    <message>
        <source>提示：没有 %1。</source>
        <translation>Hint: there is no %1.</translation>
    </message>
    <message>
        <source>这台电脑没有这个并口，或者并口驱动 ppdev 没有加载（modprobe ppdev）。</source>
        <translation>This computer does not have this parallel port, or the parallel-port driver ppdev is not loaded (modprobe ppdev).</translation>
    </message>
    <message>
        <source>提示：当前用户没有权限使用 %1，它属于 %2 组。</source>
        <translation>Hint: the current user has no permission to use %1; it belongs to the group %2.</translation>
    </message>
    <message>
        <source>请运行 sudo adduser $USER %1，然后注销并重新登录。</source>
        <translation>Please run sudo adduser $USER %1, then log out and in again.</translation>
    </message>
    <message>
        <source>提示：%1 存在而且可以写，但 avrdude 打不开它。</source>
        <translation>Hint: %1 exists and is writable, but avrdude cannot open it.</translation>
    </message>
    <message>
        <source>请检查并口是否被别的程序（例如打印服务）占用，以及 ppdev 是否已加载。</source>
        <translation>Please check whether another program (a print service, for example) holds the parallel port, and whether ppdev is loaded.</translation>
    </message>
    <message>
        <source>提示：无法使用并口：giveio 驱动没有装好。请以管理员身份运行 %1，然后重新启动本程序。</source>
        <translation>Hint: the parallel port cannot be used: the giveio driver is not installed. Please run %1 as administrator, then restart this program.</translation>
    </message>
    <message>
        <source>提示：芯片没有应答。请检查编程器和芯片之间的连线、芯片的电源，以及复位（RESET）引脚。</source>
        <translation>Hint: the chip does not answer. Please check the wiring between programmer and chip, the chip&apos;s power supply and the RESET pin.</translation>
    </message>
    <message>
        <source>如果熔丝位选了外部晶振或外部时钟，而电路上没有，芯片也不会应答：请接上晶振再试。</source>
        <translation>A chip whose fuses select an external crystal or clock that the circuit does not have does not answer either: connect a crystal and try again.</translation>
    </message>
    <message>
        <source>提示：芯片的签名是 %1，这是 %2，不是所选的 %3。请在器件列表中选择 %2。</source>
        <translation>Hint: the chip&apos;s signature %1 is that of %2, not of the selected %3. Please select %2 in the device list.</translation>
    </message>
    <message>
        <source>提示：芯片的签名是 %1（avrdude 认为是 %2），不是所选的 %3；器件列表中没有这种芯片。</source>
        <translation>Hint: the chip&apos;s signature is %1 (avrdude takes it for %2), not the selected %3; the device list has no such chip.</translation>
    </message>
    <message>
        <source>提示：芯片的签名 %1 与所选的 %2 不符。请核对芯片型号，在器件列表中选择正确的器件。</source>
        <translation>Hint: the chip&apos;s signature %1 does not match the selected %2. Please check the chip&apos;s type and select the right device in the list.</translation>
    </message>
    <message>
        <source>提示：芯片的内容与上次“读取”保存在 %1 中的文件不同。</source>
        <translation>Hint: the chip&apos;s content differs from the files the last “Read” saved in %1.</translation>
    </message>
    <message>
        <source>要和自己的文件比较，请勾选“芯片检验”后用“编程”写入。</source>
        <translation>To compare with your own files, tick “Verify chip” and write them with “Program”.</translation>
    </message>
    <message>
        <source>提示：校验失败：芯片已经写入，但读回的内容与写入的不同。</source>
        <translation>Hint: verification failed: the chip was written, but what was read back differs from what was written.</translation>
    </message>
    <message>
        <source>请检查电源是否稳定、连线是否可靠；芯片如果已经加密（加密位已编程），要先擦除才能再写。</source>
        <translation>Please check that the power supply is stable and the wiring sound; a locked chip (lock bits programmed) must be erased before it can be written again.</translation>
    </message>
    <message>
        <source>提示：校验要用上次“读取”保存的 %1，但它不存在：请先读取一次芯片。</source>
        <translation>Hint: verifying compares with %1 saved by the last “Read”, but it does not exist: please read the chip first.</translation>
    </message>
    <message>
        <source>提示：无法打开文件 %1，请检查文件名和路径。</source>
        <translation>Hint: cannot open the file %1; please check the file name and path.</translation>
    </message>
    <message>
        <source>提示：%1 不是有效的 HEX 文件（也不是 avrdude 认识的其他格式）。请选择编译生成的 .hex 文件。</source>
        <translation>Hint: %1 is not a valid HEX file (nor in another format avrdude knows). Please choose the .hex file your build produced.</translation>
    </message>
    <message>
        <source>注意：avrdude 在读这个文件之前已经擦除了芯片。</source>
        <translation>Note: avrdude had already erased the chip before it read this file.</translation>
    </message>
    <message>
        <source>提示：无法写入 %1：请检查文件夹 %2 是否存在、是否可以写入。</source>
        <translation>Hint: cannot write %1: please check that the folder %2 exists and is writable.</translation>
    </message>
    <message>
        <source>提示：avrdude 报告操作失败（退出码 %1），原因请看上面 avrdude 的输出。</source>
        <translation>Hint: avrdude reports that the operation failed (exit code %1); see avrdude&apos;s output above for the reason.</translation>
    </message>
    <message>
        <source>提示：avrdude 没有正常结束，它被信号 %1 终止了。</source>
        <translation>Hint: avrdude did not end normally; it was ended by signal %1.</translation>
    </message>
    <message>
        <source>提示：avrdude 没有正常结束（异常代码 0x%1）。</source>
        <translation>Hint: avrdude did not end normally (exception code 0x%1).</translation>
    </message>
    <message>
        <source>提示：无法启动 avrdude。本程序在 %1 找它：请把 avrdude 放在那里。</source>
        <translation>Hint: avrdude cannot be started. This program looks for it at %1: please put avrdude there.</translation>
    </message>
    <message>
        <source>提示：%1 存在，但无法运行：请检查它是否有执行权限，是否是这台电脑能运行的程序。</source>
        <translation>Hint: %1 exists but cannot be run: please check that it is executable and a program this computer can run.</translation>
    </message>
</context>
<context>
    <name>TFilenameEdit</name>
    <message>
        <source>浏览 (Alt+Down)</source>
        <translation>Browse (Alt+Down)</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>Cannot read the settings file &quot;%1&quot;: it is not a regular file</source>
        <translation>Cannot read the settings file &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>Cannot read the settings file &quot;%1&quot;: %2</source>
        <translation>Cannot read the settings file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used as a section name in &quot;%2&quot;</source>
        <translation>&quot;%1&quot; cannot be used as a section name in &quot;%2&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used as a key name in &quot;%2&quot;</source>
        <translation>&quot;%1&quot; cannot be used as a key name in &quot;%2&quot;</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; contains a line break and cannot be stored in &quot;%2&quot;</source>
        <translation>The value of &quot;%1&quot; contains a line break and cannot be stored in &quot;%2&quot;</translation>
    </message>
    <message>
        <source>The settings were not saved: &quot;%1&quot; is larger than %2 KiB and was left unchanged</source>
        <translation>The settings were not saved: &quot;%1&quot; is larger than %2 KiB and was left unchanged</translation>
    </message>
    <message>
        <source>Cannot save the settings file &quot;%1&quot;: %2</source>
        <translation>Cannot save the settings file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>熔丝位设置</source>
        <translation>Fuse settings</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>打开...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>编程器及器件</source>
        <translation>Programmer and chip</translation>
    </message>
    <message>
        <source>低字节:</source>
        <translation>Low:</translation>
    </message>
    <message>
        <source>高字节:</source>
        <translation>High:</translation>
    </message>
    <message>
        <source>扩展位:</source>
        <translation>Ext:</translation>
    </message>
    <message>
        <source>加密位:</source>
        <translation>Lock:</translation>
    </message>
    <message>
        <source>熔丝低位</source>
        <translation>Low fuse</translation>
    </message>
    <message>
        <source>熔丝高位</source>
        <translation>High fuse</translation>
    </message>
    <message>
        <source>扩展位</source>
        <translation>Ext. fuse</translation>
    </message>
    <message>
        <source>加密位</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>读出(&amp;G)</source>
        <translation>&amp;Get</translation>
    </message>
    <message>
        <source>写入(&amp;W)</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>默认(&amp;D)</source>
        <translation>&amp;Default</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>加载(&amp;L)</source>
        <translation>&amp;Load</translation>
    </message>
    <message>
        <source>编程选项</source>
        <translation>Program options</translation>
    </message>
    <message>
        <source>芯片检验</source>
        <translation>Verify chip</translation>
    </message>
    <message>
        <source>芯片擦除</source>
        <translation>Erase chip</translation>
    </message>
    <message>
        <source>编程FLASH</source>
        <translation>Program FLASH</translation>
    </message>
    <message>
        <source>编程EEPROM</source>
        <translation>Program EEPROM</translation>
    </message>
    <message>
        <source>编程熔丝位</source>
        <translation>Program fuses</translation>
    </message>
    <message>
        <source>编程加密位</source>
        <translation>Program lock bits</translation>
    </message>
    <message>
        <source>显示进度条</source>
        <translation>Show progress</translation>
    </message>
    <message>
        <source>显示设备信息</source>
        <translation>Show device info</translation>
    </message>
    <message>
        <source>退出模式</source>
        <translation>Exit mode</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>不复位</source>
        <translation>Noreset</translation>
    </message>
    <message>
        <source>电源</source>
        <translation>VCC</translation>
    </message>
    <message>
        <source>关电源</source>
        <translation>NoVCC</translation>
    </message>
    <message>
        <source>总在最上面</source>
        <translation>Stay on top</translation>
    </message>
    <message>
        <source>擦除(&amp;E)</source>
        <translation>&amp;Erase</translation>
    </message>
    <message>
        <source>编程(&amp;P)</source>
        <translation>&amp;Program</translation>
    </message>
    <message>
        <source>校验(&amp;V)</source>
        <translation>&amp;Verify</translation>
    </message>
    <message>
        <source>读取(&amp;R)</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>停止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>No bit box named %1%2</source>
        <translation>No bit box named %1%2</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Flash文件不存在,请重新输入正确的文件路径!</source>
        <translation>The FLASH file does not exist. Please enter a correct file path!</translation>
    </message>
    <message>
        <source>EEPROM文件不存在,请重新输入正确的文件路径!</source>
        <translation>The EEPROM file does not exist. Please enter a correct file path!</translation>
    </message>
    <message>
        <source>Cannot delete file &quot;%1&quot;. %2</source>
        <translation>Cannot delete file &quot;%1&quot;. %2</translation>
    </message>
</context>
</TS>
