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
        <source>%2 字节中只写入了 %1 字节</source>
        <translation>only %1 of %2 bytes could be written</translation>
    </message>
</context>
<context>
    <name>ElfHexFiles</name>
    <message>
        <source>无法写入“%1”，没有开始编程：%2</source>
        <translation>Cannot write “%1”; programming was not started: %2</translation>
    </message>
    <message>
        <source>无法创建数据文件夹“%1”，没有开始编程。请检查这个文件夹能否写入。</source>
        <translation>Cannot create the data folder “%1”; programming was not started. Please check that this folder can be written.</translation>
    </message>
</context>
<context>
    <name>FuseFile</name>
    <message>
        <source>无法打开文件“%1”：%2</source>
        <translation>Cannot open file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>“%1”不是熔丝位设置文件</source>
        <translation>&quot;%1&quot; is not a fuse settings file</translation>
    </message>
    <message>
        <source>无法保存熔丝位设置文件“%1”：%2</source>
        <translation>Cannot save the fuse settings file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>“%1”是经典 AVR 芯片（低字节、高字节、扩展位）的熔丝位设置，不能用于这个芯片</source>
        <translation>“%1” holds fuse settings for a classic AVR chip (low, high and extended byte) and cannot be used for this chip</translation>
    </message>
    <message>
        <source>“%1”中 %2 出现了两次</source>
        <translation>“%1” gives %2 twice</translation>
    </message>
    <message>
        <source>“%1”是为 %2 芯片保存的熔丝位设置，不能用于这个芯片</source>
        <translation>“%1” holds fuse settings saved for %2 chips and cannot be used for this chip</translation>
    </message>
    <message>
        <source>“%1”中 %2 的值“%3”不是 0 到 255 之间的整数</source>
        <translation>In &quot;%1&quot;, %2 holds &quot;%3&quot;, which is not a whole number from 0 to 255</translation>
    </message>
    <message>
        <source>“%1”是为 %2 芯片保存的熔丝位设置，不能用于 %3（%4）</source>
        <translation>“%1” holds fuse settings saved for %2 chips and cannot be used for the %3 (%4)</translation>
    </message>
    <message>
        <source>“%1”中的 %2 不是 %3 的熔丝字节</source>
        <translation>%2 in “%1” is not a fuse byte of the %3</translation>
    </message>
    <message>
        <source>“%1”中 %2 的值“%3”不是 0 到 4294967295 之间的整数</source>
        <translation>In &quot;%1&quot;, %2 holds &quot;%3&quot;, which is not a whole number from 0 to 4294967295</translation>
    </message>
    <message>
        <source>“%1”中 %2 的值 %3 不是 0 到 255 之间的整数：%4 的 %2 是一个字节</source>
        <translation>In &quot;%1&quot;, %2 holds %3, which is not a whole number from 0 to 255: the %2 of the %4 is one byte</translation>
    </message>
</context>
<context>
    <name>FuseReadback</name>
    <message>
        <source>它不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>无法打开文件“%1”：%2</source>
        <translation>Cannot open file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>无法删除文件“%1”：%2</source>
        <translation>Cannot delete file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>IntegerText</name>
    <message>
        <source>“%1”不是有效的整数值</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>SerialNumber</name>
    <message>
        <source>序列号的长度应为 1 到 8 个字节，而不是 %1 个</source>
        <translation>A serial number is 1 to 8 bytes long, not %1</translation>
    </message>
    <message>
        <source>序列号 %1 放不进 %2 个字节</source>
        <translation>The serial number %1 does not fit into %2 bytes</translation>
    </message>
</context>
<context>
    <name>TAdapterBox</name>
    <message>
        <source>%1（已插上）</source>
        <translation>%1 (plugged in)</translation>
    </message>
</context>
<context>
    <name>TAppPaths</name>
    <message>
        <source>无法创建文件夹 &quot;%1&quot;：%2</source>
        <translation>Cannot create the folder &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TAvrdudeFiles</name>
    <message>
        <source>无法把文件 &quot;%1&quot; 以 avrdude 能打开的名字复制到 &quot;%2&quot;：%3</source>
        <translation>Cannot copy the file &quot;%1&quot; to &quot;%2&quot; under a name avrdude can open: %3</translation>
    </message>
    <message>
        <source>无法把 &quot;%1&quot; 改名为 &quot;%2&quot;：%3</source>
        <translation>Cannot rename &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
</context>
<context>
    <name>TChildProcess</name>
    <message>
        <source>进程正在运行，不能执行此操作</source>
        <translation>Cannot perform this operation when process is running</translation>
    </message>
    <message>
        <source>系统错误。代码：%1。
%2</source>
        <translation>System Error.  Code: %1.
%2</translation>
    </message>
    <message>
        <source>进程没有在运行</source>
        <translation>Process is not running</translation>
    </message>
    <message>
        <source>它的解释器“%1”不存在或不能运行</source>
        <translation>its interpreter &quot;%1&quot; is not there or cannot be run</translation>
    </message>
</context>
<context>
    <name>TChipImage</name>
    <message>
        <source>没有读到 %1 的签名</source>
        <translation>The signature of the %1 was not read</translation>
    </message>
    <message>
        <source>“%1”中有 %2 之外的字节（%3 只有 %4 字节）</source>
        <translation>“%1” holds bytes beyond the %2 (the %3 has %4 bytes)</translation>
    </message>
    <message>
        <source>读到的签名 %1 不是 %2 的签名 %3</source>
        <translation>The signature read, %1, is not the %2’s signature %3</translation>
    </message>
    <message>
        <source>不能使用整片映像“%1”：%2</source>
        <translation>Cannot use the chip image “%1”: %2</translation>
    </message>
    <message>
        <source>地址 %1 处的字节不在 %2 的任何存储区内</source>
        <translation>the byte at address %1 is in no memory of the %2</translation>
    </message>
    <message>
        <source>它没有签名，不知道是从哪种芯片读出的</source>
        <translation>it holds no signature, so it is not known which chip it was read from</translation>
    </message>
    <message>
        <source>它是从签名为 %1 的芯片读出的，不是 %2（签名 %3）</source>
        <translation>it was read from a chip with the signature %1, not from an %2 (signature %3)</translation>
    </message>
    <message>
        <source>找不到整片映像“%1”</source>
        <translation>The chip image “%1” was not found</translation>
    </message>
    <message>
        <source>无法读取整片映像“%1”：它不是普通文件</source>
        <translation>Cannot read the chip image “%1”: it is not a regular file</translation>
    </message>
    <message>
        <source>无法读取整片映像“%1”：%2</source>
        <translation>Cannot read the chip image “%1”: %2</translation>
    </message>
    <message>
        <source>无法写入“%1”：%2</source>
        <translation>Cannot write “%1”: %2</translation>
    </message>
    <message>
        <source>Flash 为空</source>
        <translation>Flash empty</translation>
    </message>
    <message>
        <source>Flash %1 字节</source>
        <translation>Flash %1 bytes</translation>
    </message>
    <message>
        <source>EEPROM %1 字节</source>
        <translation>EEPROM %1 bytes</translation>
    </message>
    <message>
        <source>用户行 %1 字节</source>
        <translation>user row %1 bytes</translation>
    </message>
    <message>
        <source>签名 %1</source>
        <translation>signature %1</translation>
    </message>
    <message>
        <source>%1 的整片映像：%2</source>
        <translation>Chip image of the %1: %2</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>。芯片已加密（锁定位禁止读出）：它的 Flash 和 EEPROM 读出来是 0xFF，不是芯片里原来的内容</source>
        <translation>. The chip is locked (its lock bits forbid reading): its Flash and EEPROM read as 0xFF, not as what the chip holds</translation>
    </message>
</context>
<context>
    <name>TChipSignature</name>
    <message>
        <source>芯片签名 %1：%2，已在器件列表中选中。</source>
        <translation>Chip signature %1: %2, now selected in the device list.</translation>
    </message>
    <message>
        <source>芯片签名 %1：器件列表中没有这种芯片。</source>
        <translation>Chip signature %1: the device list has no such chip.</translation>
    </message>
    <message>
        <source>芯片签名 %1：芯片没有应答。</source>
        <translation>Chip signature %1: the chip does not answer.</translation>
    </message>
    <message>
        <source>没有读到芯片签名。</source>
        <translation>No chip signature was read.</translation>
    </message>
</context>
<context>
    <name>TChipVerdict</name>
    <message>
        <source>已停止：avrdude 没有运行完。读到的熔丝位一个也没有采用，熔丝位设置保持读取之前的样子。</source>
        <translation>Stopped: avrdude did not finish. None of the fuse bytes read was applied: the fuse settings stay as they were before the read.</translation>
    </message>
    <message>
        <source>已停止：avrdude 没有运行完，芯片可能只改了一部分。</source>
        <translation>Stopped: avrdude did not finish, and the chip may have been changed only in part.</translation>
    </message>
    <message>
        <source>已停止：avrdude 没有运行完。</source>
        <translation>Stopped: avrdude did not finish.</translation>
    </message>
</context>
<context>
    <name>TDeviceList</name>
    <message>
        <source>经典 AVR（ISP）</source>
        <translation>Classic AVR (ISP)</translation>
    </message>
    <message>
        <source>%1（UPDI）</source>
        <translation>%1 (UPDI)</translation>
    </message>
    <message>
        <source>ATtiny4–104（TPI）</source>
        <translation>ATtiny4–104 (TPI)</translation>
    </message>
    <message>
        <source>%1（PDI）</source>
        <translation>%1 (PDI)</translation>
    </message>
    <message>
        <source>签名与 %1 相同，按 %1 识别</source>
        <translation>Same signature as %1; detected as %1</translation>
    </message>
    <message>
        <source>avrdude 的其他经典 AVR（ISP，熔丝只有原始字节）</source>
        <translation>Other classic AVRs of avrdude (ISP, raw fuse bytes only)</translation>
    </message>
    <message>
        <source>avrdude 的其他 UPDI 芯片（熔丝只有原始字节）</source>
        <translation>Other UPDI chips of avrdude (raw fuse bytes only)</translation>
    </message>
    <message>
        <source>avrdude 的其他 TPI 芯片（熔丝只有原始字节）</source>
        <translation>Other TPI chips of avrdude (raw fuse bytes only)</translation>
    </message>
    <message>
        <source>ATxmega（PDI，熔丝只有原始字节）</source>
        <translation>ATxmega (PDI, raw fuse bytes only)</translation>
    </message>
    <message>
        <source>只能高压编程的芯片（熔丝只有原始字节）</source>
        <translation>High-voltage programming only (raw fuse bytes only)</translation>
    </message>
    <message>
        <source>只能高压编程的芯片</source>
        <translation>High-voltage programming only</translation>
    </message>
</context>
<context>
    <name>TElfFile</name>
    <message>
        <source>设备信息注释太短</source>
        <translation>the device-info note is too short</translation>
    </message>
    <message>
        <source>设备信息注释被截断</source>
        <translation>the device-info note is cut short</translation>
    </message>
    <message>
        <source>设备信息注释的字符串表不在注释之内</source>
        <translation>the device-info note’s string table lies outside the note</translation>
    </message>
    <message>
        <source>设备信息注释中没有芯片名称</source>
        <translation>the device-info note names no chip</translation>
    </message>
    <message>
        <source>ELF 文件超过 %1 MiB</source>
        <translation>the ELF file is larger than %1 MiB</translation>
    </message>
    <message>
        <source>不是 ELF 文件</source>
        <translation>not an ELF file</translation>
    </message>
    <message>
        <source>不是 32 位小端 ELF 文件，AVR 的 ELF 文件都是</source>
        <translation>not a 32-bit little-endian ELF file, as every AVR ELF file is</translation>
    </message>
    <message>
        <source>这个 ELF 文件不是为 AVR 芯片编译的（机器类型 %1）</source>
        <translation>this ELF file was not built for an AVR chip (machine type %1)</translation>
    </message>
    <message>
        <source>ELF 文件的节表不在文件之内</source>
        <translation>the ELF file’s section table lies outside the file</translation>
    </message>
    <message>
        <source>ELF 文件没有节名称表</source>
        <translation>the ELF file has no section name table</translation>
    </message>
    <message>
        <source>ELF 文件的程序头表不在文件之内</source>
        <translation>the ELF file’s program header table lies outside the file</translation>
    </message>
    <message>
        <source>ELF 文件的第 %1 节不在文件之内</source>
        <translation>section %1 of the ELF file lies outside the file</translation>
    </message>
    <message>
        <source>ELF 文件第 %1 节的名称不在节名称表之内</source>
        <translation>the name of section %1 of the ELF file lies outside the section name table</translation>
    </message>
    <message>
        <source>ELF 文件的 %1：%2</source>
        <translation>the ELF file’s %1: %2</translation>
    </message>
    <message>
        <source>找不到 ELF 文件“%1”</source>
        <translation>The ELF file “%1” was not found</translation>
    </message>
    <message>
        <source>无法读取 ELF 文件“%1”：它不是普通文件</source>
        <translation>Cannot read the ELF file “%1”: it is not a regular file</translation>
    </message>
    <message>
        <source>无法读取 ELF 文件“%1”：%2</source>
        <translation>Cannot read the ELF file “%1”: %2</translation>
    </message>
    <message>
        <source>“%1”：%2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>这是未链接的目标文件或共享库，不是链接好的程序</source>
        <translation>this is an object file or shared library, not a linked program</translation>
    </message>
</context>
<context>
    <name>TElfImage</name>
    <message>
        <source>ELF 文件的 %1 节（%2 字节，从 %3 起）超出了它所在的存储区</source>
        <translation>the ELF file’s section %1 (%2 bytes from %3) runs beyond its memory</translation>
    </message>
    <message>
        <source>“%1”：%2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>不能使用“%1”：%2</source>
        <translation>Cannot use “%1”: %2</translation>
    </message>
    <message>
        <source>它带有熔丝位或锁定位，而程序没有这个芯片的熔丝位资料，无法核对</source>
        <translation>it holds fuse or lock bytes, and the program has no fuse facts for this chip to check them against</translation>
    </message>
    <message>
        <source>它是为 %1 编译的，不是 %2</source>
        <translation>it was built for the %1, not for the %2</translation>
    </message>
    <message>
        <source>它的签名 %1 不是 %2 的签名 %3</source>
        <translation>its signature %1 is not the %2’s signature %3</translation>
    </message>
    <message>
        <source>它带有 %1，而 %2 没有 %1</source>
        <translation>it holds %1, and the %2 has no %1</translation>
    </message>
    <message>
        <source>它的 %1 有 %2 字节，而 %3 只有 %4 字节</source>
        <translation>its %1 is %2 bytes, and the %3 has only %4 bytes</translation>
    </message>
    <message>
        <source>它的熔丝位节第 %1 个字节在 %2 上没有对应的熔丝字节</source>
        <translation>byte %1 of its fuse section is no fuse byte of the %2</translation>
    </message>
    <message>
        <source>它的锁定位节有 %1 字节，而 %2 的锁定位是 1 字节</source>
        <translation>its lock section is %1 bytes, and the %2’s lock byte is 1 byte</translation>
    </message>
    <message>
        <source>它带有 %1 字节的锁定密钥，本程序只写单字节的锁定位</source>
        <translation>it holds a lock key of %1 bytes; this program writes only a single lock byte</translation>
    </message>
    <message>
        <source>它带有锁定位，而 %1 没有锁定字节</source>
        <translation>it holds lock bits, and the %1 has no lock byte</translation>
    </message>
    <message>
        <source>它带有用户行，而 %1 没有用户行</source>
        <translation>it holds a user row, which the %1 does not have</translation>
    </message>
    <message>
        <source>它的用户行有 %1 字节，而 %2 的用户行只有 %3 字节</source>
        <translation>its user row is %1 bytes, and the %2’s user row has only %3 bytes</translation>
    </message>
</context>
<context>
    <name>TFailureExplainer</name>
    <message>
        <source>提示：这个 avrdude 不认识编程器 %1。</source>
        <translation>Hint: this avrdude does not know the programmer %1.</translation>
    </message>
    <message>
        <source>提示：这个 avrdude 编译时没有带并口支持，不认识并口编程器 %1。</source>
        <translation>Hint: this avrdude was built without parallel-port support and does not know the parallel-port programmer %1.</translation>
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
        <source>提示：%1 存在，但无法运行：请检查它是否有执行权限，是否是这台电脑能运行的程序。</source>
        <translation>Hint: %1 exists but cannot be run: please check that it is executable and a program this computer can run.</translation>
    </message>
    <message>
        <source>请在 %1 的 [System] 一节写上 avrdude=完整的 avrdude 的路径，然后重新启动本程序。</source>
        <translation>Give the path of a complete avrdude as avrdude= in the [System] section of %1, then start this program again.</translation>
    </message>
    <message>
        <source>请改用 USBasp，或者在 %1 的 [System] 一节写上 avrdude=带并口支持的 avrdude 的路径，然后重新启动本程序。</source>
        <translation>Use a USBasp instead, or give the path of an avrdude with parallel port support as avrdude= in the [System] section of %1, then start this program again.</translation>
    </message>
    <message>
        <source>提示：无法启动 avrdude：%1 不存在。请安装 avrdude，或者在 %2 的 [System] 一节用 avrdude= 写上它的路径。</source>
        <translation>Hint: avrdude cannot be started: %1 does not exist. Install avrdude, or give its path as avrdude= in the [System] section of %2.</translation>
    </message>
    <message>
        <source>请用 Zadig 为 USBasp 安装 WinUSB 或 libusbK 驱动，然后重新插拔 USBasp 再试。</source>
        <translation>Install the WinUSB or libusbK driver for the USBasp with Zadig, then unplug and replug the USBasp and try again.</translation>
    </message>
    <message>
        <source>提示：无法使用并口：64 位 Windows 不能加载并口驱动 giveio。请改用 USBasp。</source>
        <translation>Hint: the parallel port cannot be used: 64-bit Windows cannot load the giveio port driver. Use a USBasp instead.</translation>
    </message>
    <message>
        <source>提示：找到了 USBasp，但系统没有为它装上 avrdude 能用的驱动。</source>
        <translation>Hint: a USBasp was found, but the system has no driver for it that avrdude can use.</translation>
    </message>
    <message>
        <source>如果熔丝位选了外部晶振或外部时钟，而电路上没有，芯片也不会应答：请接上晶振再试。芯片时钟很慢时（编程时钟须低于它的四分之一），请选更慢的编程时钟再试。</source>
        <translation>A chip whose fuses select an external crystal or clock that the circuit lacks does not answer either: connect the crystal and try again. When the chip&apos;s clock is slow (the programming clock must stay below a quarter of it), choose a slower programming clock and try again.</translation>
    </message>
    <message>
        <source>提示：写入没有生效：%1 读回为 %2，不是要写入的 %3。avrdude 的器件表把不同的位当作未用位，没有按要求写入，却仍报告成功。</source>
        <translation>Hint: the write did not take: %1 reads back as %2, not the %3 written. avrdude&apos;s part table takes the differing bits for unused ones and did not write them as asked, yet it reports success.</translation>
    </message>
    <message>
        <source>芯片上的这个字节不是所要的值：读出熔丝位可以看到它现在的含义。只有器件表能写这些位的 avrdude 才能把它写成所要的值。</source>
        <translation>The byte on the chip is not the one wanted: a fuse read shows what it means now. Only an avrdude whose part table writes these bits can set it as wanted.</translation>
    </message>
    <message>
        <source>提示：没有找到 USBtinyISP（USB 设备 1781:0c9f）。请检查它是否插好，或者换一个 USB 口、一根 USB 线再试。</source>
        <translation>Hint: no USBtinyISP found (USB device 1781:0c9f). Check that it is plugged in, or try another USB port or cable.</translation>
    </message>
    <message>
        <source>提示：没有找到 %1。请检查它是否插好；PICkit 4 和 MPLAB Snap 出厂时是 PIC 模式，要先用 MPLAB X 把它们切换到 AVR 模式一次。</source>
        <translation>Hint: no %1 found. Check that it is plugged in; a PICkit 4 or MPLAB Snap comes in PIC mode and must be switched to AVR mode once with MPLAB X.</translation>
    </message>
    <message>
        <source>如果它已经插好：普通用户要有 udev 规则才能使用 %1。本程序的软件包带有 %2，装好后请重新插拔 %1。</source>
        <translation>If it is plugged in: a normal user needs a udev rule to use the %1. This program&apos;s package ships %2; once it is installed, unplug the %1 and plug it in again.</translation>
    </message>
    <message>
        <source>在 Windows 上，%1 要用 Zadig 装上 %2 或 %3 驱动，然后重新插拔再试。</source>
        <translation>On Windows, the %1 needs the %2 or %3 driver, installed with Zadig; then unplug it, plug it in again and retry.</translation>
    </message>
    <message>
        <source>在 Windows 上，%1 要用 Zadig 装上 %2 驱动，然后重新插拔再试。</source>
        <translation>On Windows, the %1 needs the %2 driver, installed with Zadig; then unplug it, plug it in again and retry.</translation>
    </message>
    <message>
        <source>%1 不需要另装驱动（Windows 把它当作 HID 设备）：请检查 USB 线，并关掉正在使用它的 Microchip Studio 或 MPLAB X。</source>
        <translation>The %1 needs no driver of its own (Windows takes it as a HID device): check the USB cable, and close Microchip Studio or MPLAB X if they are using it.</translation>
    </message>
    <message>
        <source>在 Windows 上，Arduino 兼容板和 USB 转串口线要先装上它们的 USB 转串口芯片的驱动（例如 CH340、CP210x），才会出现 COM 口；请在设备管理器的“端口”下查看。</source>
        <translation>On Windows, an Arduino clone or USB-serial cable shows a COM port only once the driver of its USB-serial chip (e.g. CH340, CP210x) is installed; look under &quot;Ports&quot; in Device Manager.</translation>
    </message>
    <message>
        <source>提示：串口 %1 不存在：编程器没有插上，或者它换了一个串口。</source>
        <translation>Hint: the serial port %1 is not there: the programmer is not plugged in, or it is on another port now.</translation>
    </message>
    <message>
        <source>请插上编程器，在端口列表中重新选择它所在的串口再试。</source>
        <translation>Plug the programmer in, choose its serial port in the port list again and retry.</translation>
    </message>
    <message>
        <source>提示：串口 %1 正被别的程序占用（例如 Arduino IDE 的串口监视器）：请关掉那个程序再试。</source>
        <translation>Hint: the serial port %1 is in use by another program (the Arduino IDE&apos;s serial monitor, for example): close that program and retry.</translation>
    </message>
    <message>
        <source>提示：%1 上的 Arduino as ISP 没有应答（not in sync）。</source>
        <translation>Hint: the Arduino as ISP on %1 did not answer (not in sync).</translation>
    </message>
    <message>
        <source>请检查：端口是否选对；Arduino 上是否已经下载了 ArduinoISP 示例程序；Arduino 的 RESET 和 GND 之间是否接了 10 µF 电容（否则打开串口时它会复位）；波特率 %1 是否与 ArduinoISP 程序中的相同。</source>
        <translation>Check that the port is the right one; that the ArduinoISP sketch is loaded on the Arduino; that a 10 µF capacitor sits between the Arduino&apos;s RESET and GND (else it resets when the port opens); and that the baud rate %1 is the one in the ArduinoISP sketch.</translation>
    </message>
    <message>
        <source>提示：%2 上的 %1 没有应答：请检查端口和波特率是否选对，编程器是否插好。</source>
        <translation>Hint: the %1 on %2 did not answer: check the port and the baud rate, and that the programmer is plugged in.</translation>
    </message>
    <message>
        <source>提示：%1 和芯片之间的 UPDI 连接没有建立起来。</source>
        <translation>Hint: the UPDI link between the %1 and the chip did not come up.</translation>
    </message>
    <message>
        <source>请检查连线：USB 转串口的 TX 经过电阻（通常 4.7 kΩ）接 RX 和芯片的 UPDI 引脚，GND 相连，芯片有电；再试试更低的波特率（例如 57600）。</source>
        <translation>Check the wiring: the USB-serial TX through a resistor (usually 4.7 kΩ) to RX and the chip&apos;s UPDI pin, GND connected, the chip powered; then try a lower baud rate (57600, for example).</translation>
    </message>
    <message>
        <source>提示：这个 avrdude 编译时没有带 %1 需要的 USB 支持。</source>
        <translation>Hint: this avrdude was built without the USB support the %1 needs.</translation>
    </message>
    <message>
        <source>提示：找到了 %1，但当前用户没有权限使用它。</source>
        <translation>Hint: the %1 was found, but this user may not use it.</translation>
    </message>
    <message>
        <source>提示：芯片已加密（锁定）：它的闪存和 EEPROM 既不能读也不能写。</source>
        <translation>Hint: the chip is locked: its flash and EEPROM can be neither read nor written.</translation>
    </message>
    <message>
        <source>只有整片擦除才能解锁：点“擦除”，芯片的闪存和 EEPROM 全部被擦掉，加密字节回到不加密；之后再编程。</source>
        <translation>Only a chip erase unlocks it: press Erase, which erases all of the chip&apos;s flash and EEPROM and sets the lock byte back to unlocked; then program it again.</translation>
    </message>
    <message>
        <source>提示：%2 上没有引导程序应答（not in sync）：%1 只在开发板刚复位时应答。</source>
        <translation>Hint: no bootloader answered on %2 (not in sync): the %1 answers only just after the board resets.</translation>
    </message>
    <message>
        <source>请检查：端口是否是这块开发板的；开发板里是否有引导程序，波特率 %1 是否与它相同（Uno 的 optiboot 用 115200，旧的 Nano 用 57600）；开发板能否自动复位（打开串口时 DTR 经 100 nF 电容拉低 RESET；没有时请在编程开始的一刻按一下复位键）。</source>
        <translation>Please check: that the port is this board&apos;s; that the board has a bootloader and that the baud rate %1 is the one it uses (115200 for the Uno&apos;s optiboot, 57600 for an older Nano); that the board resets by itself (DTR pulls RESET low through a 100 nF capacitor when the port opens; without it, press the reset button the moment programming starts).</translation>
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
    <name>TFuseMeaning</name>
    <message>
        <source>RSTDISBL 已编程：RESET 引脚用作普通 I/O，不能再串行编程</source>
        <translation>RSTDISBL programmed: RESET pin used as I/O, serial programming no longer possible</translation>
    </message>
    <message>
        <source>RSTDISBL 未编程：RESET 引脚用于复位</source>
        <translation>RSTDISBL unprogrammed: RESET pin used for reset</translation>
    </message>
    <message>
        <source>DWEN 已编程：debugWIRE 开启，RESET 引脚用于调试，不能再串行编程</source>
        <translation>DWEN programmed: debugWIRE enabled, RESET pin used for debugging, serial programming no longer possible</translation>
    </message>
    <message>
        <source>DWEN 未编程：debugWIRE 关闭</source>
        <translation>DWEN unprogrammed: debugWIRE disabled</translation>
    </message>
    <message>
        <source>SPIEN 已编程：允许串行编程</source>
        <translation>SPIEN programmed: serial programming enabled</translation>
    </message>
    <message>
        <source>SPIEN 未编程：禁止串行编程</source>
        <translation>SPIEN unprogrammed: serial programming disabled</translation>
    </message>
    <message>
        <source>WDTON 已编程：看门狗始终开启，程序不能关闭</source>
        <translation>WDTON programmed: watchdog always on, software cannot turn it off</translation>
    </message>
    <message>
        <source>WDTON 未编程：看门狗由程序控制</source>
        <translation>WDTON unprogrammed: watchdog controlled by software</translation>
    </message>
    <message>
        <source>EESAVE 已编程：芯片擦除时保留 EEPROM</source>
        <translation>EESAVE programmed: EEPROM preserved through chip erase</translation>
    </message>
    <message>
        <source>EESAVE 未编程：芯片擦除时清除 EEPROM</source>
        <translation>EESAVE unprogrammed: EEPROM erased by chip erase</translation>
    </message>
    <message>
        <source>JTAGEN 已编程：JTAG 接口开启</source>
        <translation>JTAGEN programmed: JTAG interface enabled</translation>
    </message>
    <message>
        <source>JTAGEN 未编程：JTAG 接口关闭</source>
        <translation>JTAGEN unprogrammed: JTAG interface disabled</translation>
    </message>
    <message>
        <source>OCDEN 已编程：片上调试开启（需 JTAGEN 也已编程），功耗增加</source>
        <translation>OCDEN programmed: on-chip debugging enabled (needs JTAGEN programmed too), higher power consumption</translation>
    </message>
    <message>
        <source>OCDEN 未编程：片上调试关闭</source>
        <translation>OCDEN unprogrammed: on-chip debugging disabled</translation>
    </message>
    <message>
        <source>M103C 已编程：ATmega103 兼容模式</source>
        <translation>M103C programmed: ATmega103 compatibility mode</translation>
    </message>
    <message>
        <source>M103C 未编程：不使用 ATmega103 兼容模式</source>
        <translation>M103C unprogrammed: ATmega103 compatibility mode off</translation>
    </message>
    <message>
        <source>SELFPRGEN 已编程：允许自编程（SPM 指令）</source>
        <translation>SELFPRGEN programmed: self-programming (SPM instruction) enabled</translation>
    </message>
    <message>
        <source>SELFPRGEN 未编程：禁止自编程（SPM 指令）</source>
        <translation>SELFPRGEN unprogrammed: self-programming (SPM instruction) disabled</translation>
    </message>
    <message>
        <source>CKOUT 已编程：系统时钟从 CLKO 引脚输出</source>
        <translation>CKOUT programmed: the system clock is output on the CLKO pin</translation>
    </message>
    <message>
        <source>CKOUT 已编程：系统时钟从 %1（CLKO）输出</source>
        <translation>CKOUT programmed: the system clock is output on %1 (CLKO)</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>关闭</source>
        <comment>Off</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>关闭</source>
        <comment>Disabled</comment>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>开启</source>
        <comment>Enabled</comment>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>采样模式</source>
        <comment>Sampled</comment>
        <translation>Sampled</translation>
    </message>
    <message>
        <source>开启，唤醒后等掉电检测就绪再运行</source>
        <comment>Enabled with wake-up halted until BOD is ready</comment>
        <translation>Enabled with wake-up halted until BOD is ready</translation>
    </message>
    <message>
        <source>掉电检测关闭</source>
        <comment>BOD disabled</comment>
        <translation>BOD disabled</translation>
    </message>
    <message>
        <source>正常运行时掉电检测关闭</source>
        <comment>BOD Disabled during normal operation</comment>
        <translation>BOD Disabled during normal operation</translation>
    </message>
    <message>
        <source>掉电检测持续开启</source>
        <comment>BOD enabled in continuous mode</comment>
        <translation>BOD enabled in continuous mode</translation>
    </message>
    <message>
        <source>掉电检测采样开启</source>
        <comment>BOD enabled in sampled mode</comment>
        <translation>BOD enabled in sampled mode</translation>
    </message>
    <message>
        <source>掉电检测持续开启，唤醒后等掉电检测运行再执行</source>
        <comment>BOD enabled in continuous mode. Execution is halted at wake-up until BOD is running.</comment>
        <translation>BOD enabled in continuous mode. Execution is halted at wake-up until BOD is running.</translation>
    </message>
    <message>
        <source>持续开启</source>
        <comment>Enabled in continuous mode</comment>
        <translation>Enabled in continuous mode</translation>
    </message>
    <message>
        <source>采样开启</source>
        <comment>Enabled in sampled mode</comment>
        <translation>Enabled in sampled mode</translation>
    </message>
    <message>
        <source>持续开启，唤醒后等掉电检测运行再执行</source>
        <comment>Enabled in continuous mode. Execution halted at wake-up until BOD is running</comment>
        <translation>Enabled in continuous mode. Execution halted at wake-up until BOD is running</translation>
    </message>
    <message>
        <source>看门狗关闭</source>
        <comment>Watch-Dog timer Off</comment>
        <translation>Watch-Dog timer Off</translation>
    </message>
    <message>
        <source>窗口模式关闭</source>
        <comment>Window mode off</comment>
        <translation>Window mode off</translation>
    </message>
    <message>
        <source>不加锁</source>
        <comment>No locks</comment>
        <translation>No locks</translation>
    </message>
    <message>
        <source>禁止读写</source>
        <comment>Read and write lock</comment>
        <translation>Read and write lock</translation>
    </message>
    <message>
        <source>普通 I/O</source>
        <comment>GPIO mode</comment>
        <translation>GPIO mode</translation>
    </message>
    <message>
        <source>普通 I/O</source>
        <comment>GPIO Mode</comment>
        <translation>GPIO Mode</translation>
    </message>
    <message>
        <source>复位引脚</source>
        <comment>Reset mode</comment>
        <translation>Reset mode</translation>
    </message>
    <message>
        <source>UPDI 引脚</source>
        <comment>UPDI mode</comment>
        <translation>UPDI mode</translation>
    </message>
    <message>
        <source>UPDI 引脚</source>
        <comment>UPDI Mode</comment>
        <translation>UPDI Mode</translation>
    </message>
    <message>
        <source>无外部复位</source>
        <comment>No External Reset</comment>
        <translation>No External Reset</translation>
    </message>
    <message>
        <source>不做 CRC 校验</source>
        <comment>No CRC</comment>
        <translation>No CRC</translation>
    </message>
    <message>
        <source>不做 CRC 校验</source>
        <comment>Disable CRC.</comment>
        <translation>Disable CRC.</translation>
    </message>
    <message>
        <source>芯片擦除时清除 EEPROM</source>
        <comment>EEPROM content is erased during chip erase</comment>
        <translation>EEPROM content is erased during chip erase</translation>
    </message>
    <message>
        <source>芯片擦除时保留 EEPROM</source>
        <comment>EEPROM content is preserved during chip erase</comment>
        <translation>EEPROM content is preserved during chip erase</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 个周期，%2 %3（%4）</source>
        <translation>%1 cycles, %2 %3 (%4)</translation>
    </message>
    <message>
        <source>采样频率 %1（%2）</source>
        <translation>sampling at %1 (%2)</translation>
    </message>
    <message>
        <source>CKOUT 未编程：不输出系统时钟</source>
        <translation>CKOUT unprogrammed: no system clock output</translation>
    </message>
    <message>
        <source>外部石英晶体或陶瓷谐振器</source>
        <translation>external crystal or ceramic resonator</translation>
    </message>
    <message>
        <source>外部石英晶体或陶瓷谐振器（低功耗振荡器）</source>
        <translation>external crystal or ceramic resonator (low power crystal oscillator)</translation>
    </message>
    <message>
        <source>外部石英晶体或陶瓷谐振器（满幅振荡器）</source>
        <translation>external crystal or ceramic resonator (full swing crystal oscillator)</translation>
    </message>
    <message>
        <source>外部低频手表晶体</source>
        <translation>external low-frequency watch crystal</translation>
    </message>
    <message>
        <source>外部 RC 振荡器</source>
        <translation>external RC oscillator</translation>
    </message>
    <message>
        <source>内部校准 RC 振荡器</source>
        <translation>internal calibrated RC oscillator</translation>
    </message>
    <message>
        <source>内部低功耗振荡器</source>
        <translation>internal low-power oscillator</translation>
    </message>
    <message>
        <source>外部时钟信号（XTAL1 输入）</source>
        <translation>external clock (input on XTAL1)</translation>
    </message>
    <message>
        <source>BOD 开启时</source>
        <translation>BOD enabled</translation>
    </message>
    <message>
        <source>电源快速上升</source>
        <translation>fast rising power</translation>
    </message>
    <message>
        <source>电源缓慢上升</source>
        <translation>slowly rising power</translation>
    </message>
    <message>
        <source>电源快速上升或 BOD 开启时</source>
        <translation>fast rising power or BOD enabled</translation>
    </message>
    <message>
        <source>要求起振频率稳定</source>
        <translation>stable frequency at start-up</translation>
    </message>
    <message>
        <source>陶瓷谐振器</source>
        <translation>ceramic resonator</translation>
    </message>
    <message>
        <source>石英晶体</source>
        <translation>crystal oscillator</translation>
    </message>
    <message>
        <source>CKOPT 已编程：晶体振荡器满幅振荡，频率范围宽</source>
        <translation>CKOPT programmed: crystal oscillator with rail-to-rail swing, wide frequency range</translation>
    </message>
    <message>
        <source>CKOPT 已编程：XTAL1 和 XTAL2 上接入内部电容</source>
        <translation>CKOPT programmed: internal capacitors on XTAL1 and XTAL2</translation>
    </message>
    <message>
        <source>CKOPT 已编程：XTAL1 与 GND 之间接入内部电容</source>
        <translation>CKOPT programmed: internal capacitor between XTAL1 and GND</translation>
    </message>
    <message>
        <source>CKOPT 已编程：数据手册要求使用内部 RC 振荡器时保持 CKOPT 未编程</source>
        <translation>CKOPT programmed: the datasheet says to keep CKOPT unprogrammed with the internal RC oscillator</translation>
    </message>
    <message>
        <source>CKOPT 未编程：晶体振荡器小幅振荡，功耗低，频率范围窄</source>
        <translation>CKOPT unprogrammed: crystal oscillator with smaller swing, lower power, narrower frequency range</translation>
    </message>
    <message>
        <source>CKOPT 未编程：不接入内部电容</source>
        <translation>CKOPT unprogrammed: no internal capacitors</translation>
    </message>
    <message>
        <source>CKOPT 未编程</source>
        <translation>CKOPT unprogrammed</translation>
    </message>
    <message>
        <source>LB 模式 1：不加密</source>
        <translation>LB mode 1: no memory lock</translation>
    </message>
    <message>
        <source>LB 模式 2：不能再编程 FLASH 和 EEPROM，熔丝位被锁定</source>
        <translation>LB mode 2: further programming of FLASH and EEPROM disabled, fuses locked</translation>
    </message>
    <message>
        <source>LB 模式 3：不能再编程、读出或校验 FLASH 和 EEPROM，熔丝位被锁定</source>
        <translation>LB mode 3: further programming, reading and verification of FLASH and EEPROM disabled, fuses locked</translation>
    </message>
    <message>
        <source>LB2 已编程、LB1 未编程：数据手册的加密模式表中没有这种组合</source>
        <translation>LB2 programmed, LB1 unprogrammed: the datasheet&apos;s lock mode table does not list this combination</translation>
    </message>
    <message>
        <source>BLB0 模式 1：SPM 和 LPM 访问应用区不受限制</source>
        <translation>BLB0 mode 1: no restrictions for SPM or LPM accessing the application section</translation>
    </message>
    <message>
        <source>BLB0 模式 2：SPM 不能写应用区</source>
        <translation>BLB0 mode 2: SPM cannot write to the application section</translation>
    </message>
    <message>
        <source>BLB0 模式 3：SPM 不能写应用区，引导区中的 LPM 不能读应用区</source>
        <translation>BLB0 mode 3: SPM cannot write to the application section, LPM in the boot section cannot read from it</translation>
    </message>
    <message>
        <source>BLB0 模式 4：引导区中的 LPM 不能读应用区</source>
        <translation>BLB0 mode 4: LPM in the boot section cannot read from the application section</translation>
    </message>
    <message>
        <source>BLB1 模式 1：SPM 和 LPM 访问引导区不受限制</source>
        <translation>BLB1 mode 1: no restrictions for SPM or LPM accessing the boot section</translation>
    </message>
    <message>
        <source>BLB1 模式 2：SPM 不能写引导区</source>
        <translation>BLB1 mode 2: SPM cannot write to the boot section</translation>
    </message>
    <message>
        <source>BLB1 模式 3：SPM 不能写引导区，应用区中的 LPM 不能读引导区</source>
        <translation>BLB1 mode 3: SPM cannot write to the boot section, LPM in the application section cannot read from it</translation>
    </message>
    <message>
        <source>BLB1 模式 4：应用区中的 LPM 不能读引导区</source>
        <translation>BLB1 mode 4: LPM in the application section cannot read from the boot section</translation>
    </message>
    <message>
        <source>低字节</source>
        <translation>low fuse</translation>
    </message>
    <message>
        <source>高字节</source>
        <translation>high fuse</translation>
    </message>
    <message>
        <source>扩展位</source>
        <translation>extended fuse</translation>
    </message>
    <message>
        <source>加密位</source>
        <translation>lock byte</translation>
    </message>
    <message>
        <source>%1（CKOPT 未编程）或 %2（CKOPT 已编程）</source>
        <translation>%1 (CKOPT unprogrammed) or %2 (CKOPT programmed)</translation>
    </message>
    <message>
        <source>，只能用陶瓷谐振器</source>
        <translation>, ceramic resonator only</translation>
    </message>
    <message>
        <source>%1 没有这个字节</source>
        <translation>%1 has no such byte</translation>
    </message>
    <message>
        <source>CKSEL=%1 SUT=%2：数据手册标为保留值</source>
        <translation>CKSEL=%1 SUT=%2: reserved in the datasheet</translation>
    </message>
    <message>
        <source>时钟源：%1</source>
        <translation>Clock source: %1</translation>
    </message>
    <message>
        <source>CKDIV8 已编程：系统时钟 8 分频</source>
        <translation>CKDIV8 programmed: system clock divided by 8</translation>
    </message>
    <message>
        <source>CKDIV8 未编程：系统时钟不分频</source>
        <translation>CKDIV8 unprogrammed: system clock not divided</translation>
    </message>
    <message>
        <source>启动时间 %1</source>
        <translation>Start-up time %1</translation>
    </message>
    <message>
        <source>启动时间 %1（适用于%2）</source>
        <translation>Start-up time %1 (recommended for %2)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>掉电检测开启，阈值 %1</source>
        <translation>Brown-out detection enabled, trigger level %1</translation>
    </message>
    <message>
        <source>掉电检测关闭（BODLEVEL 选择的阈值为 %1）</source>
        <translation>Brown-out detection disabled (BODLEVEL selects a trigger level of %1)</translation>
    </message>
    <message>
        <source>掉电检测关闭</source>
        <translation>Brown-out detection disabled</translation>
    </message>
    <message>
        <source>BODLEVEL=%1：数据手册标为保留值</source>
        <translation>BODLEVEL=%1: reserved in the datasheet</translation>
    </message>
    <message>
        <source>引导区 %1 字（%2 页），起始字地址 %3</source>
        <translation>Boot section %1 words (%2 pages), starting at word address %3</translation>
    </message>
    <message>
        <source>BOOTRST 未编程：复位后从地址 0x0000 开始执行</source>
        <translation>BOOTRST unprogrammed: after reset, execution starts at address 0x0000</translation>
    </message>
    <message>
        <source>BOOTRST 已编程：复位后从引导区起始地址 %1 开始执行</source>
        <translation>BOOTRST programmed: after reset, execution starts at the boot reset vector (word address %1)</translation>
    </message>
    <message>
        <source>BOOTRST 已编程：复位后从引导区起始地址开始执行</source>
        <translation>BOOTRST programmed: after reset, execution starts at the boot reset vector</translation>
    </message>
    <message>
        <source>CKOPT 已编程：振荡器选项，作用取决于时钟源</source>
        <translation>CKOPT programmed: oscillator option, its effect depends on the clock source</translation>
    </message>
    <message>
        <source>CKOPT 未编程：振荡器选项，作用取决于时钟源</source>
        <translation>CKOPT unprogrammed: oscillator option, its effect depends on the clock source</translation>
    </message>
    <message>
        <source>%1 %2 %3：%4</source>
        <translation>%1 %2 %3: %4</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>%1 %2 %3</source>
        <translation>%1 %2 %3</translation>
    </message>
    <message>
        <source>SPMEN 已编程：允许自编程（SPM 指令）</source>
        <translation>SPMEN programmed: self-programming (SPM) allowed</translation>
    </message>
    <message>
        <source>SPMEN 未编程：禁止自编程（SPM 指令）</source>
        <translation>SPMEN unprogrammed: self-programming (SPM) disabled</translation>
    </message>
    <message>
        <source>HWBE 已编程：复位时 HWB 引脚为低电平则从引导区启动</source>
        <translation>HWBE programmed: a low HWB pin at reset starts the boot loader section</translation>
    </message>
    <message>
        <source>HWBE 未编程：HWB 引脚不影响启动</source>
        <translation>HWBE unprogrammed: the HWB pin does not affect start-up</translation>
    </message>
    <message>
        <source>S8515C 已编程：AT90S4414/8515 兼容模式</source>
        <translation>S8515C programmed: AT90S4414/8515 compatibility mode</translation>
    </message>
    <message>
        <source>S8515C 未编程：不使用 AT90S4414/8515 兼容模式</source>
        <translation>S8515C unprogrammed: no AT90S4414/8515 compatibility mode</translation>
    </message>
    <message>
        <source>S8535C 已编程：AT90S4434/8535 兼容模式</source>
        <translation>S8535C programmed: AT90S4434/8535 compatibility mode</translation>
    </message>
    <message>
        <source>S8535C 未编程：不使用 AT90S4434/8535 兼容模式</source>
        <translation>S8535C unprogrammed: no AT90S4434/8535 compatibility mode</translation>
    </message>
    <message>
        <source>M161C 已编程：ATmega161 兼容模式</source>
        <translation>M161C programmed: ATmega161 compatibility mode</translation>
    </message>
    <message>
        <source>M161C 未编程：不使用 ATmega161 兼容模式</source>
        <translation>M161C unprogrammed: no ATmega161 compatibility mode</translation>
    </message>
    <message>
        <source>内部 PLL 时钟</source>
        <translation>internal PLL clock</translation>
    </message>
    <message>
        <source>CKSEL=%1 SUT=%2：本程序没有收录这个值的含义，请查阅数据手册（%3）</source>
        <translation>CKSEL=%1 SUT=%2: QELTA has no words for this value; see the datasheet (%3)</translation>
    </message>
    <message>
        <source>BODLEVEL=%1：本程序没有收录这个值的含义，请查阅数据手册</source>
        <translation>BODLEVEL=%1: QELTA has no words for this value; see the datasheet</translation>
    </message>
    <message>
        <source>%1 已编程</source>
        <translation>%1 programmed</translation>
    </message>
    <message>
        <source>%1 未编程</source>
        <translation>%1 unprogrammed</translation>
    </message>
    <message>
        <source>CFD 已编程：时钟失效检测关闭</source>
        <translation>CFD programmed: clock failure detection off</translation>
    </message>
    <message>
        <source>CFD 未编程：时钟失效检测开启</source>
        <translation>CFD unprogrammed: clock failure detection on</translation>
    </message>
    <message>
        <source>CKSEL=%1 SUT=%2：数据手册的时钟源表中没有这个值（%3）</source>
        <translation>CKSEL=%1 SUT=%2: the datasheet&apos;s clock source table does not list this value (%3)</translation>
    </message>
    <message>
        <source>%1 为保留值 %2</source>
        <translation>%1 reserved value %2</translation>
    </message>
    <message>
        <source>开</source>
        <translation>on</translation>
    </message>
    <message>
        <source>关</source>
        <translation>off</translation>
    </message>
    <message>
        <source>%1 = 0x%2：%3</source>
        <translation>%1 = 0x%2: %3</translation>
    </message>
    <message>
        <source>内部超低功耗振荡器</source>
        <translation>internal ultra low power oscillator</translation>
    </message>
    <message>
        <source>振荡器校准已锁定</source>
        <comment>Oscillator Lock on</comment>
        <translation>oscillator calibration locked</translation>
    </message>
    <message>
        <source>振荡器校准未锁定</source>
        <comment>Oscillator Lock off</comment>
        <translation>oscillator calibration unlocked</translation>
    </message>
    <message>
        <source>上电后不阻止写 NVM</source>
        <comment>Time-Out Disable on</comment>
        <translation>NVM writes not blocked after power-on</translation>
    </message>
    <message>
        <source>上电后 768 个 OSC32K 周期内阻止写 NVM（RESET 引脚为普通 I/O 或复位时）</source>
        <comment>Time-Out Disable off</comment>
        <translation>NVM writes blocked for 768 OSC32K cycles after power-on (RESET pin as GPIO or reset)</translation>
    </message>
    <message>
        <source>外部复位关闭：RESET 引脚用作普通 I/O，要再编程须在 RESET 上加 12 V</source>
        <comment>Disable external reset on</comment>
        <translation>external reset disabled: the RESET pin is a plain I/O, and programming again needs 12 V on RESET</translation>
    </message>
    <message>
        <source>RESET 引脚用于复位</source>
        <comment>Disable external reset off</comment>
        <translation>the RESET pin resets the chip</translation>
    </message>
    <message>
        <source>看门狗始终开启，程序不能关闭</source>
        <comment>Watch dog timer always on on</comment>
        <translation>watchdog always on, the program cannot stop it</translation>
    </message>
    <message>
        <source>看门狗由程序控制</source>
        <comment>Watch dog timer always on off</comment>
        <translation>watchdog controlled by the program</translation>
    </message>
    <message>
        <source>系统时钟从 CLKO 引脚输出</source>
        <comment>Output external clock on</comment>
        <translation>system clock output on the CLKO pin</translation>
    </message>
    <message>
        <source>不输出系统时钟</source>
        <comment>Output external clock off</comment>
        <translation>no system clock output</translation>
    </message>
    <message>
        <source>允许自编程（SPM 指令）</source>
        <comment>Self programming enable on</comment>
        <translation>self-programming (SPM) allowed</translation>
    </message>
    <message>
        <source>禁止自编程（SPM 指令）</source>
        <comment>Self programming enable off</comment>
        <translation>self-programming (SPM) not allowed</translation>
    </message>
    <message>
        <source>比较输出 %1 开启</source>
        <comment>Compare Output Enable on</comment>
        <translation>compare output %1 enabled</translation>
    </message>
    <message>
        <source>比较输出 %1 关闭</source>
        <comment>Compare Output Enable off</comment>
        <translation>compare output %1 disabled</translation>
    </message>
    <message>
        <source>比较输出 %1 默认值为 1</source>
        <comment>Compare Default Output Value 1</comment>
        <translation>compare output %1 defaults to 1</translation>
    </message>
    <message>
        <source>比较输出 %1 默认值为 0</source>
        <comment>Compare Default Output Value 0</comment>
        <translation>compare output %1 defaults to 0</translation>
    </message>
    <message>
        <source>%1 = %2：%3</source>
        <translation>%1 = %2: %3</translation>
    </message>
    <message>
        <source>掉电检测关闭</source>
        <comment>BOD Disabled</comment>
        <translation>BOD Disabled</translation>
    </message>
    <message>
        <source>掉电检测持续开启</source>
        <comment>BOD enabled continuously</comment>
        <translation>BOD enabled continuously</translation>
    </message>
    <message>
        <source>禁止读写</source>
        <comment>Read and write not allowed</comment>
        <translation>Read and write not allowed</translation>
    </message>
    <message>
        <source>禁止读</source>
        <comment>Read not allowed</comment>
        <translation>Read not allowed</translation>
    </message>
    <message>
        <source>禁止写</source>
        <comment>Write not allowed</comment>
        <translation>Write not allowed</translation>
    </message>
    <message>
        <source>复位后从引导区启动</source>
        <comment>Boot Loader Reset</comment>
        <translation>Boot Loader Reset</translation>
    </message>
    <message>
        <source>复位后从应用区启动</source>
        <comment>Application Reset</comment>
        <translation>Application Reset</translation>
    </message>
    <message>
        <source>TOSC1/TOSC2 在各自的引脚上</source>
        <comment>TOSC1 / TOSC2 on separate pins</comment>
        <translation>TOSC1 / TOSC2 on separate pins</translation>
    </message>
    <message>
        <source>TOSC1/TOSC2 在各自的引脚上</source>
        <comment>TOSC1/2 on separate pins</comment>
        <translation>TOSC1/2 on separate pins</translation>
    </message>
    <message>
        <source>TOSC1/TOSC2 与 XTAL1/XTAL2 共用引脚</source>
        <comment>TOSC1 / TOSC2 shared with XTAL1 / XTAL2</comment>
        <translation>TOSC1 / TOSC2 shared with XTAL1 / XTAL2</translation>
    </message>
    <message>
        <source>TOSC1/TOSC2 与 XTAL1/XTAL2 共用引脚</source>
        <comment>TOSC1/2 shared with XTAL</comment>
        <translation>TOSC1/2 shared with XTAL</translation>
    </message>
    <message>
        <source>看门狗设置已锁定，程序不能关闭或改设看门狗</source>
        <comment>Watchdog Timer Lock on</comment>
        <translation>watchdog settings locked: the program cannot stop or change the watchdog</translation>
    </message>
    <message>
        <source>看门狗由程序设置</source>
        <comment>Watchdog Timer Lock off</comment>
        <translation>watchdog set by the program</translation>
    </message>
    <message>
        <source>外部复位关闭：拉低 RESET 引脚不再复位芯片</source>
        <comment>External Reset Disable on</comment>
        <translation>external reset off: pulling RESET low no longer resets the chip</translation>
    </message>
    <message>
        <source>RESET 引脚用于外部复位</source>
        <comment>External Reset Disable off</comment>
        <translation>the RESET pin resets the chip</translation>
    </message>
    <message>
        <source>JTAG 接口开启</source>
        <comment>JTAG Interface Enable on</comment>
        <translation>JTAG interface on</translation>
    </message>
    <message>
        <source>JTAG 接口关闭</source>
        <comment>JTAG Interface Enable off</comment>
        <translation>JTAG interface off</translation>
    </message>
    <message>
        <source>%1 个周期，3.3 V 时 %2 %3（%4）</source>
        <translation>%1 cycles, %2 %3 at 3.3 V (%4)</translation>
    </message>
</context>
<context>
    <name>TFuseWriteGuard</name>
    <message>
        <source>RSTDISBL 将被编程：RESET 引脚变成普通 I/O 引脚，写入后串行编程不能再用；只有高压编程器能恢复。</source>
        <translation>RSTDISBL will be programmed: the RESET pin becomes an ordinary I/O pin, and serial programming no longer works after the write; only a high-voltage programmer can undo this.</translation>
    </message>
    <message>
        <source>SPIEN 将变为未编程：写入后串行编程被关闭；只有高压编程器能恢复。</source>
        <translation>SPIEN will be unprogrammed: serial programming is disabled after the write; only a high-voltage programmer can undo this.</translation>
    </message>
    <message>
        <source>DWEN 将被编程：RESET 引脚改作 debugWIRE 调试线，写入后串行编程不能再用；只有 debugWIRE 调试器（或高压编程器）能恢复。</source>
        <translation>DWEN will be programmed: the RESET pin becomes the debugWIRE line, and serial programming no longer works after the write; only a debugWIRE debugger (or a high-voltage programmer) can undo this.</translation>
    </message>
    <message>
        <source>WDTON 将被编程：看门狗始终开启，程序不能再关闭它；再写一次熔丝位（WDTON 未编程）才能恢复。</source>
        <translation>WDTON will be programmed: the watchdog is always on and software can no longer turn it off; only another fuse write (WDTON unprogrammed) undoes this.</translation>
    </message>
    <message>
        <source>时钟选择 CKSEL=%1 SUT=%2 是数据手册标为保留的值：写入后芯片可能不再起振，无法再编程；只有高压编程器能恢复。</source>
        <translation>The clock selection CKSEL=%1 SUT=%2 is reserved in the datasheet: after the write the chip&apos;s clock may not start, and the chip can no longer be programmed; only a high-voltage programmer can undo this.</translation>
    </message>
    <message>
        <source>时钟源将改为外部低频晶体：XTAL1 和 XTAL2 之间必须接 %1 手表晶体；没有它，接上之前芯片无法再编程。</source>
        <translation>The clock source will be an external low-frequency crystal: a %1 watch crystal must be connected between XTAL1 and XTAL2; until it is, the chip cannot be programmed.</translation>
    </message>
    <message>
        <source>时钟源将改为外部 RC 振荡器：XTAL1 上必须接 RC 网络（%1）；没有它，接上之前芯片无法再编程。</source>
        <translation>The clock source will be an external RC oscillator: an RC network (%1) must be connected to XTAL1; until it is, the chip cannot be programmed.</translation>
    </message>
    <message>
        <source>时钟源将改为外部时钟：XTAL1 上必须输入时钟信号；没有它，接上之前芯片无法再编程。</source>
        <translation>The clock source will be an external clock: a clock signal must be fed into XTAL1; until it is, the chip cannot be programmed.</translation>
    </message>
    <message>
        <source>时钟源将改为外部时钟：XTAL1 上必须输入 %1 的时钟信号；没有它，接上之前芯片无法再编程。</source>
        <translation>The clock source will be an external clock: a clock signal of %1 must be fed into XTAL1; until it is, the chip cannot be programmed.</translation>
    </message>
    <message>
        <source>时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 %1 的陶瓷谐振器；没有它，接上之前芯片无法再编程。</source>
        <translation>The clock source will be an external crystal oscillator: a ceramic resonator of %1 must be connected between XTAL1 and XTAL2; until it is, the chip cannot be programmed.</translation>
    </message>
    <message>
        <source>时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 %1 的石英晶体或陶瓷谐振器；没有它，接上之前芯片无法再编程。</source>
        <translation>The clock source will be an external crystal oscillator: a crystal or ceramic resonator of %1 must be connected between XTAL1 and XTAL2; until it is, the chip cannot be programmed.</translation>
    </message>
    <message>
        <source>加密位将设为 LB 模式 2：写入后 FLASH 和 EEPROM 不能再编程，熔丝位也被锁定；只有芯片擦除能解除。</source>
        <translation>The lock bits will be set to LB mode 2: after the write, FLASH and EEPROM can no longer be programmed and the fuses are locked too; only a chip erase undoes this.</translation>
    </message>
    <message>
        <source>加密位将设为 LB 模式 3：写入后 FLASH 和 EEPROM 不能再读出或校验，也不能再编程，熔丝位被锁定；只有芯片擦除能解除。</source>
        <translation>The lock bits will be set to LB mode 3: after the write, FLASH and EEPROM can no longer be read, verified or programmed, and the fuses are locked; only a chip erase undoes this.</translation>
    </message>
    <message>
        <source>加密位将设为数据手册未列出的组合（LB2 已编程、LB1 未编程）：FLASH 和 EEPROM 可能不能再读出、校验或编程；只有芯片擦除能解除。</source>
        <translation>The lock bits will be set to a combination the datasheet does not list (LB2 programmed, LB1 unprogrammed): FLASH and EEPROM may no longer be read, verified or programmed; only a chip erase undoes this.</translation>
    </message>
    <message>
        <source>编程会先校验 FLASH 和 EEPROM，之后才写入加密位。</source>
        <translation> Programming verifies FLASH and EEPROM first and writes the lock bits only after that.</translation>
    </message>
    <message>
        <source>写入前确认</source>
        <translation>Confirm write</translation>
    </message>
    <message>
        <source>这次写入会改变可能让芯片无法再编程的设置：</source>
        <translation>This write changes settings that can make the chip impossible to program again:</translation>
    </message>
    <message>
        <source>仍要写入吗？</source>
        <translation>Write anyway?</translation>
    </message>
    <message>
        <source>上次从芯片读出的值也是这样，但能用串行编程器读出的芯片不会处于这种状态：那次读出的值不可信。</source>
        <translation> The last read from the chip showed this too, but a chip that a serial programmer can read cannot be in this state: that read cannot be trusted.</translation>
    </message>
    <message>
        <source>时钟选择 CKSEL=%1 SUT=%2 的含义本程序没有收录（见数据手册 %3）：如果它需要芯片外的晶振或时钟信号，接上之前芯片无法再编程。</source>
        <translation>QELTA has no words for the clock setting CKSEL=%1 SUT=%2 (see the datasheet, %3): if it needs a crystal or clock signal outside the chip, the chip cannot be programmed again until one is connected.</translation>
    </message>
    <message>
        <source>编程器自己的时钟（约 %1）</source>
        <translation>the adapter&apos;s own clock (about %1)</translation>
    </message>
    <message>
        <source>写入后 CPU 时钟为 %1：串行编程时钟必须低于它的四分之一，现在的编程时钟 %2 太快，写入后芯片将不再应答；之后请把编程时钟选为 -B %3（%4）或更慢。</source>
        <translation>After the write the CPU clock is %1: the serial programming clock must stay below a quarter of it, and the programming clock now chosen, %2, is too fast, so the chip will no longer answer; afterwards choose the programming clock -B %3 (%4) or slower.</translation>
    </message>
    <message>
        <source>写入后 CPU 时钟为 %1：串行编程时钟必须低于它的四分之一，本程序能选的最慢编程时钟也太快，写入后芯片将不再应答；只有高压编程器能恢复。</source>
        <translation>After the write the CPU clock is %1: the serial programming clock must stay below a quarter of it, and even the slowest programming clock QELTA offers is too fast, so the chip will no longer answer; only a high-voltage programmer can undo it.</translation>
    </message>
    <message>
        <source>时钟选择 CKSEL=%1 SUT=%2 不在数据手册的时钟源表中（%3）：写入后芯片可能不再起振，无法再编程；只有高压编程器能恢复。</source>
        <translation>The clock selection CKSEL=%1 SUT=%2 is not in the datasheet&apos;s clock source table (%3): after the write the chip&apos;s clock may not start, and the chip can no longer be programmed; only a high-voltage programmer can undo this.</translation>
    </message>
    <message>
        <source>SYSCFG0 的 %1 将设为 %2：UPDI 引脚不再用于编程，之后普通的 UPDI 编程器（包括 SerialUPDI）再也连不上这块芯片；只有能在该引脚上加 12 V 的高压 UPDI 编程器才能改回来。</source>
        <translation>SYSCFG0 %1 will be set to %2: the UPDI pin is no longer used for programming, and an ordinary UPDI programmer (SerialUPDI included) can never reach this chip again; only a high-voltage UPDI programmer that puts 12 V on that pin can set it back.</translation>
    </message>
    <message>
        <source>SYSCFG0 的 CRCSRC 将设为 %1：芯片每次启动先校验闪存的 CRC，闪存末尾没有正确的 CRC 时芯片不会运行。程序映像必须带 CRC；改回 NOCRC 后芯片才能正常启动。</source>
        <translation>SYSCFG0 CRCSRC will be set to %1: at every start the chip checks the CRC of its flash, and it does not run unless the flash ends with the right CRC. The program image must carry one; the chip starts normally again once CRCSRC is set back to NOCRC.</translation>
    </message>
    <message>
        <source>加密字节将设为 %1（不加密是 %2）：之后闪存和 EEPROM 无法读出也无法写入，只有整片擦除（会擦掉闪存和 EEPROM 的全部内容）才能解除。</source>
        <translation>The lock byte will be set to %1 (unlocked is %2): flash and EEPROM can then be neither read nor written, and only a chip erase (which erases everything in flash and EEPROM) unlocks them.</translation>
    </message>
    <message>
        <source>RSTDISBL 将被编程：复位引脚变为普通 I/O 引脚，TPI 编程器从此无法再进入编程模式；只有在复位引脚上加 12 V 的编程器才能恢复。</source>
        <translation>RSTDISBL will be programmed: the reset pin becomes an ordinary I/O pin, and a TPI programmer can never enter programming mode again; only a programmer that puts 12 V on the reset pin can recover the chip.</translation>
    </message>
    <message>
        <source>欠压检测电平将设为 %1：电源电压低于它时芯片一直处于复位状态，例如 3.3 V 供电的电路里芯片不会运行。需要 5 V 供电才能再改回来。</source>
        <translation>The brown-out level will be set to %1: below that supply voltage the chip stays in reset, so on a 3.3 V supply, for example, it does not run. Setting it back needs a 5 V supply.</translation>
    </message>
    <message>
        <source>锁定密钥将设为 %1（不锁定是 %2）：芯片将被锁定，之后编程器不能再读写闪存、EEPROM 和熔丝位；只有整片擦除能解除锁定，而整片擦除会擦掉闪存和 EEPROM 的全部内容。</source>
        <translation>The lock key will be set to %1 (unlocked is %2): the chip will be locked, and a programmer can then neither read nor write its flash, EEPROM and fuses; only a chip erase unlocks it, and a chip erase erases everything in flash and EEPROM.</translation>
    </message>
    <message>
        <source>FUSEBYTE4 的 RSTDISBL 将被编程：拉低 RESET 引脚不再复位芯片。PDI 编程器用这个引脚作时钟（PDI_CLK）；电路上的复位按钮和靠外部复位进入引导程序的做法从此失效。</source>
        <translation>FUSEBYTE4&apos;s RSTDISBL will be programmed: pulling RESET low no longer resets the chip. PDI programmers take their clock on this pin (PDI_CLK); a reset button on the board, and entering a bootloader through an external reset, stop working.</translation>
    </message>
    <message>
        <source>FUSEBYTE4 的 WDLOCK 将被编程：看门狗的设置被锁定，程序不能关闭看门狗，也不能改它的超时（XMEGA AU 手册 §11.6）。程序没有按时清看门狗时芯片会一再复位。</source>
        <translation>FUSEBYTE4&apos;s WDLOCK will be programmed: the watchdog&apos;s settings are locked, and the program can neither stop the watchdog nor change its timeout (XMEGA AU manual §11.6). A program that does not reset the watchdog in time makes the chip reset again and again.</translation>
    </message>
    <message>
        <source>加密字节将设为 %1（不加密是 %2）：引导锁位限制芯片上的程序自己用 SPM 写、用 (E)LPM 读应用区、应用表区或引导区，编程器仍能读写；这些位只有整片擦除（会擦掉闪存和 EEPROM）才能复原。</source>
        <translation>The lock byte will be set to %1 (no lock is %2): the boot lock bits stop the chip's own program from writing (SPM) or reading ((E)LPM) the application, application table or boot section; a programmer can still read and write it. Only a chip erase (which erases flash and EEPROM) resets these bits.</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>无法读取设置文件“%1”：它不是普通文件</source>
        <translation>Cannot read the settings file &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>无法读取设置文件“%1”：%2</source>
        <translation>Cannot read the settings file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>“%1”不能用作“%2”中的节名</source>
        <translation>&quot;%1&quot; cannot be used as a section name in &quot;%2&quot;</translation>
    </message>
    <message>
        <source>“%1”不能用作“%2”中的键名</source>
        <translation>&quot;%1&quot; cannot be used as a key name in &quot;%2&quot;</translation>
    </message>
    <message>
        <source>“%1”的值含有换行，无法保存在“%2”中</source>
        <translation>The value of &quot;%1&quot; contains a line break and cannot be stored in &quot;%2&quot;</translation>
    </message>
    <message>
        <source>设置没有保存：“%1”大于 %2 KiB，没有改动它</source>
        <translation>The settings were not saved: &quot;%1&quot; is larger than %2 KiB and was left unchanged</translation>
    </message>
    <message>
        <source>无法保存设置文件“%1”：%2</source>
        <translation>Cannot save the settings file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TIntelHex</name>
    <message>
        <source>Intel HEX 文本超过 %1 MiB</source>
        <translation>The Intel HEX text is larger than %1 MiB</translation>
    </message>
    <message>
        <source>第 %1 行：记录没有以“:”开头</source>
        <translation>Line %1: the record does not start with &quot;:&quot;</translation>
    </message>
    <message>
        <source>第 %1 行第 %2 个字符不是十六进制数字</source>
        <translation>Line %1, character %2 is not a hexadecimal digit</translation>
    </message>
    <message>
        <source>第 %1 行：十六进制数字的个数是奇数</source>
        <translation>Line %1: an odd number of hexadecimal digits</translation>
    </message>
    <message>
        <source>第 %1 行：记录太短</source>
        <translation>Line %1: the record is too short</translation>
    </message>
    <message>
        <source>第 %1 行：长度不符（记录说有 %2 个数据字节，实有 %3 个）</source>
        <translation>Line %1: wrong length (the record says %2 data bytes, it has %3)</translation>
    </message>
    <message>
        <source>第 %1 行：校验和错误（应为 %2）</source>
        <translation>Line %1: wrong checksum (should be %2)</translation>
    </message>
    <message>
        <source>第 %1 行：类型 %2 的记录应有 %3 个数据字节，而不是 %4 个</source>
        <translation>Line %1: a record of type %2 has %3 data bytes, not %4</translation>
    </message>
    <message>
        <source>第 %1 行：地址超出 4 GiB</source>
        <translation>Line %1: the address is beyond 4 GiB</translation>
    </message>
    <message>
        <source>第 %1 行：同一地址先前已给出不同的值</source>
        <translation>Line %1: the same address was given another value before</translation>
    </message>
    <message>
        <source>第 %1 行：起始地址与先前给出的不同</source>
        <translation>Line %1: the start address differs from the one given before</translation>
    </message>
    <message>
        <source>第 %1 行：未知的记录类型 %2</source>
        <translation>Line %1: unknown record type %2</translation>
    </message>
    <message>
        <source>第 %1 行之后缺少文件结束记录（:00000001FF）</source>
        <translation>The end-of-file record (:00000001FF) is missing after line %1</translation>
    </message>
    <message>
        <source>找不到 Intel HEX 文件“%1”</source>
        <translation>The Intel HEX file &quot;%1&quot; was not found</translation>
    </message>
    <message>
        <source>无法读取 Intel HEX 文件“%1”：它不是普通文件</source>
        <translation>Cannot read the Intel HEX file &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>无法读取 Intel HEX 文件“%1”：%2</source>
        <translation>Cannot read the Intel HEX file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Intel HEX 文件“%1”超过 %2 MiB</source>
        <translation>The Intel HEX file &quot;%1&quot; is larger than %2 MiB</translation>
    </message>
    <message>
        <source>Intel HEX 文件“%1”：%2</source>
        <translation>Intel HEX file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>写入的字节超出 4 GiB 地址范围</source>
        <translation>The bytes written go beyond the 4 GiB address range</translation>
    </message>
</context>
<context>
    <name>TLockKey</name>
    <message>
        <source>未锁定</source>
        <translation>unlocked</translation>
    </message>
    <message>
        <source>已锁定（读写都不允许）</source>
        <translation>locked (no reading or writing)</translation>
    </message>
    <message>
        <source>不是已知的密钥（%1）：芯片已锁定</source>
        <translation>not a known key (%1): the chip is locked</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>熔丝位设置</source>
        <translation>Fuse settings</translation>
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
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>没有名为 %1%2 的位复选框</source>
        <translation>No bit box named %1%2</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>编程时钟（avrdude -B）：芯片时钟很慢时选慢一些，须低于芯片时钟的四分之一</source>
        <translation>Programming clock (avrdude -B): choose a slower one for a slow chip; it must stay below a quarter of the chip&apos;s clock</translation>
    </message>
    <message>
        <source>识别(&amp;I)</source>
        <translation>&amp;Identify</translation>
    </message>
    <message>
        <source>读取芯片签名，在器件列表中选中编程器上的芯片</source>
        <translation>Reads the chip&apos;s signature and selects the chip on the adapter in the device list</translation>
    </message>
    <message>
        <source>批量生产(&amp;M)…</source>
        <translation>Production &amp;Runs…</translation>
    </message>
    <message>
        <source>其他 avrdude 编程器</source>
        <translation>Another avrdude programmer</translation>
    </message>
    <message>
        <source>avrdude 认识的编程器（-c）：</source>
        <translation>Programmers avrdude knows (-c):</translation>
    </message>
    <message>
        <source>avrdude 没有列出它认识的编程器。</source>
        <translation>avrdude did not list the programmers it knows.</translation>
    </message>
    <message>
        <source>其他 avrdude 编程器…</source>
        <translation>Another avrdude programmer…</translation>
    </message>
    <message>
        <source>avrdude 认识的任何一种编程器</source>
        <translation>Any programmer avrdude knows</translation>
    </message>
    <message>
        <source>串口的波特率（avrdude -b）</source>
        <translation>The serial port&apos;s baud rate (avrdude -b)</translation>
    </message>
    <message>
        <source>USB；有两个同样的编程器时，可以输入其中一个的序列号</source>
        <translation>USB; with two adapters of a kind, type the serial number of the one to use</translation>
    </message>
    <message>
        <source>这个芯片没有EEPROM</source>
        <translation>This chip has no EEPROM</translation>
    </message>
    <message>
        <source>芯片映像</source>
        <translation>Chip images</translation>
    </message>
    <message>
        <source>保存整片芯片</source>
        <translation>Save the Whole Chip</translation>
    </message>
    <message>
        <source>从芯片映像编程</source>
        <translation>Program from a Chip Image</translation>
    </message>
    <message>
        <source>保存整片芯片(&amp;W)…</source>
        <translation>Save the &amp;Whole Chip…</translation>
    </message>
    <message>
        <source>从芯片映像编程(&amp;I)…</source>
        <translation>Program from a Chip &amp;Image…</translation>
    </message>
    <message>
        <source>config.ini 里的芯片 %1 是 avrdude 芯片表里的，已选上（熔丝只有原始字节）。</source>
        <translation>The chip %1 in config.ini is one of avrdude&apos;s parts and is selected now (raw fuse bytes only).</translation>
    </message>
</context>
<context>
    <name>TNamedFusePanel</name>
    <message>
        <source>保留值 %1</source>
        <translation>reserved value %1</translation>
    </message>
    <message>
        <source>不写入</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>avrdude 的熔丝内存 %1；QELTA 没有这个字节的资料。</source>
        <translation>avrdude&apos;s fuse memory %1; QELTA has no facts for this byte.</translation>
    </message>
    <message>
        <source>没有熔丝资料：只有 avrdude 的原始字节</source>
        <translation>No fuse facts: avrdude&apos;s raw bytes only</translation>
    </message>
    <message>
        <source>QELTA 没有 %1 的熔丝资料，下面是 avrdude 的熔丝内存，原始字节。先“读出”芯片；写入时只写改过的字节，而且先问一声。</source>
        <translation>QELTA has no fuse facts for %1: below are avrdude&apos;s fuse memories as raw bytes. Read the chip first (Get); a write writes only the bytes changed since, and asks first.</translation>
    </message>
</context>
<context>
    <name>TOutputConsole</name>
    <message>
        <source>（已省略较早的 %1 行输出）</source>
        <translation>(%1 earlier lines of output left out)</translation>
    </message>
</context>
<context>
    <name>TPluggedAdapterText</name>
    <message>
        <source>沁恒（WCH）的 CH341SER 驱动</source>
        <translation>WCH&apos;s CH341SER driver</translation>
    </message>
    <message>
        <source>Silicon Labs 的 CP210x VCP 驱动</source>
        <translation>Silicon Labs&apos; CP210x VCP driver</translation>
    </message>
    <message>
        <source>FTDI 的 VCP 驱动</source>
        <translation>FTDI&apos;s VCP driver</translation>
    </message>
    <message>
        <source>Arduino IDE 带的驱动（Windows 10 起系统自带）</source>
        <translation>the driver the Arduino IDE brings (built into Windows 10 and later)</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但当前用户没有权限打开它。</source>
        <translation>%1 (USB %2) is plugged in, but this user may not open it.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但 Windows 没有为它装驱动，所以没有串口。</source>
        <translation>%1 (USB %2) is plugged in, but Windows has no driver for it, so there is no serial port.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但 Windows 没有为它装驱动。</source>
        <translation>%1 (USB %2) is plugged in, but Windows has no driver for it.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但 Windows 为它装的驱动（%3）avrdude 用不了。</source>
        <translation>%1 (USB %2) is plugged in, but avrdude cannot use the driver Windows gave it (%3).</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但它的驱动没有正常启动。</source>
        <translation>%1 (USB %2) is plugged in, but its driver did not start.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但系统没有为它建立串口。</source>
        <translation>%1 (USB %2) is plugged in, but the system made no serial port for it.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，但它处在 PIC 模式，avrdude 用不了。</source>
        <translation>%1 (USB %2) is plugged in, but it is in PIC mode, which avrdude cannot use.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，串口 %3：Arduino 板、Arduino as ISP 或 SerialUPDI 线在这个串口上。</source>
        <translation>%1 (USB %2) is plugged in, serial port %3: an Arduino board, Arduino as ISP or a SerialUPDI cable is on this port.</translation>
    </message>
    <message>
        <source>avrdude 的编程器 %1（USB %2）已插上：在编程器列表里选“其他 avrdude 编程器…”，填 %3。</source>
        <translation>avrdude&apos;s programmer %1 (USB %2) is plugged in: choose “other avrdude programmer…” in the programmer list and enter %3.</translation>
    </message>
    <message>
        <source>%1（USB %2）已插上，可以使用。</source>
        <translation>%1 (USB %2) is plugged in and ready.</translation>
    </message>
    <message>
        <source>请安装本程序软件包带的 udev 规则 %1，然后重新插拔 %2。</source>
        <translation>Install the udev rules this program&apos;s package ships, %1, then unplug the %2 and plug it in again.</translation>
    </message>
    <message>
        <source>请装上%1，然后重新插拔；装好后它在设备管理器的“端口”下出现为 COM 口。</source>
        <translation>Install %1, then unplug it and plug it in again; it then shows as a COM port under “Ports” in Device Manager.</translation>
    </message>
    <message>
        <source>%1 用 Windows 自带的 HID 驱动：请在设备管理器里卸载它现在的驱动（勾选删除驱动程序），然后重新插拔。</source>
        <translation>The %1 uses Windows&apos; own HID driver: uninstall its present driver in Device Manager (ticking the box that deletes the driver), then unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>请用 Zadig 为 %1 装上 %2 或 %3 驱动，然后重新插拔。</source>
        <translation>Install the %2 or %3 driver for the %1 with Zadig, then unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>请用 Zadig 为 %1 装上 %2 驱动，然后重新插拔。</source>
        <translation>Install the %2 driver for the %1 with Zadig, then unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>请用 Zadig 为 %1 装上 WinUSB 驱动，然后重新插拔。</source>
        <translation>Install the WinUSB driver for the %1 with Zadig, then unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>请重新插拔 %1；如果还是这样，请在设备管理器里查看它的问题，重新安装驱动。</source>
        <translation>Unplug the %1 and plug it in again; if it stays so, look at its problem in Device Manager and install its driver again.</translation>
    </message>
    <message>
        <source>请装上%1，然后重新插拔。</source>
        <translation>Install %1, then unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>请重新插拔 %1；如果还是没有串口，可能是别的程序（例如 brltty）占用了它。</source>
        <translation>Unplug the %1 and plug it in again; if there is still no serial port, another program (brltty, for one) may have taken it.</translation>
    </message>
    <message>
        <source>请用 MPLAB X 把 %1 切换到 AVR 模式一次，然后重新插拔。</source>
        <translation>Switch the %1 to AVR mode once with MPLAB X, then unplug it and plug it in again.</translation>
    </message>
    <message>
        <source>没有找到插上的编程器或 USB 转串口板。</source>
        <translation>No plugged programmer or USB-serial board was found.</translation>
    </message>
</context>
<context>
    <name>TPortBox</name>
    <message>
        <source>没有串口</source>
        <translation>none</translation>
    </message>
    <message>
        <source>没有找到串口：请插上 Arduino 板、Arduino as ISP，或者 USB 转串口的编程器（CH340、CP210x、FT232），然后再打开这个列表。</source>
        <translation>No serial port was found: plug in an Arduino board, an Arduino as ISP or a programmer on a USB-serial chip (CH340, CP210x, FT232), then open this list again.</translation>
    </message>
</context>
<context>
    <name>TProduceCommand</name>
    <message>
        <source>--count 应为正整数。</source>
        <translation>--count takes a positive whole number.</translation>
    </message>
    <message>
        <source>用法：qelta --produce 作业文件 [--count 片数]</source>
        <translation>Usage: qelta --produce JOB [--count N]</translation>
    </message>
    <message>
        <source>正在停止：等正在编程的芯片完成（再按一次 Ctrl+C 立即停止）。</source>
        <translation>Stopping: the chips being programmed finish first (press Ctrl+C again to stop at once).</translation>
    </message>
    <message>
        <source>序列号 %1 在上次中断时已交给一片芯片，不再使用。</source>
        <translation>Serial %1 was in a chip when the last batch was cut off; it is not used again.</translation>
    </message>
    <message>
        <source>合计：%1 片通过，%2 片失败。</source>
        <translation>Total: %1 passed, %2 failed.</translation>
    </message>
    <message>
        <source>通道 %1：%2</source>
        <translation>Lane %1: %2</translation>
    </message>
</context>
<context>
    <name>TProduction</name>
    <message>
        <source>生产已在进行。</source>
        <translation>A batch is running already.</translation>
    </message>
    <message>
        <source>无法建立临时文件夹：%1</source>
        <translation>Cannot create a temporary folder: %1</translation>
    </message>
    <message>
        <source>无法建立文件夹“%1”。</source>
        <translation>Cannot create the folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>无法写入文件“%1”：%2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>连续 %1 片失败，这条通道已停下：请检查它的编程器、连线和夹具。</source>
        <translation>%1 chips in a row failed; this lane has stopped: check its adapter, wiring and jig.</translation>
    </message>
    <message>
        <source>avrdude 用了 %1 秒还没有结束，已停止：编程器可能已断开。</source>
        <translation>avrdude had not finished after %1 s and was stopped: the adapter may have been disconnected.</translation>
    </message>
    <message>
        <source>通道 %1</source>
        <translation>Lane %1</translation>
    </message>
    <message>
        <source>序列号 %1</source>
        <translation>Serial %1</translation>
    </message>
    <message>
        <source>无序列号</source>
        <translation>no serial</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>找不到 avrdude“%1”。</source>
        <translation>avrdude &quot;%1&quot; was not found.</translation>
    </message>
    <message>
        <source>作业文件“%1”[Serial] state=%2：%3</source>
        <translation>Job file &quot;%1&quot;, [Serial] state=%2: %3</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>没有剩下的序列号：最后一个号码已经用掉。要接着生产，请在 [Serial] 里用 last= 放宽范围，或换一个新的状态文件和 start=</source>
        <translation>No numbers left: the last number has been used. To go on, widen the range with last= in [Serial], or use a new state file and start=</translation>
    </message>
    <message>
        <source>运行被中断时这个号码已交给一片芯片：芯片可能带着它，号码不再使用。</source>
        <translation>This number was on a chip when a run was cut off: the chip may hold it, so the number is not used again.</translation>
    </message>
    <message>
        <source>编程器 %1 正被另一次运行占用（可能是上次中断时留下的 avrdude），等它放开。</source>
        <translation>The programmer %1 is held by another run (perhaps an avrdude left by a run that was cut off); waiting until it is free.</translation>
    </message>
</context>
<context>
    <name>TProductionJob</name>
    <message>
        <source>作业文件“%1”不存在。</source>
        <translation>The job file &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>作业文件“%1”不是普通文件。</source>
        <translation>The job file &quot;%1&quot; is not a regular file.</translation>
    </message>
    <message>
        <source>无法读取作业文件“%1”：%2</source>
        <translation>Cannot read the job file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>作业文件“%1”太大，不像是作业文件。</source>
        <translation>The job file &quot;%1&quot; is too large to be a job file.</translation>
    </message>
    <message>
        <source>没有 [%1] 这一节（可用的是 [Job]、[Serial] 和 [Lanes]）。</source>
        <translation>There is no section [%1] (there are [Job], [Serial] and [Lanes]).</translation>
    </message>
    <message>
        <source>这一行既不是“[节]”也不是“键=值”。</source>
        <translation>This line is neither &quot;[Section]&quot; nor &quot;key=value&quot;.</translation>
    </message>
    <message>
        <source>[Lanes] 里没有“%1”：只能有 lane1 到 lane8。</source>
        <translation>[Lanes] has no &quot;%1&quot;: only lane1 to lane8.</translation>
    </message>
    <message>
        <source>[%1] 里没有“%2”这个键。</source>
        <translation>[%1] has no key &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>“%1”已在第 %2 行给出。</source>
        <translation>&quot;%1&quot; was given on line %2 already.</translation>
    </message>
    <message>
        <source>作业文件“%1”第 %2 行：%3</source>
        <translation>Job file &quot;%1&quot;, line %2: %3</translation>
    </message>
    <message>
        <source>作业文件“%1”：[%2] 缺少“%3”：%4</source>
        <translation>Job file &quot;%1&quot;: [%2] lacks &quot;%3&quot;: %4</translation>
    </message>
    <message>
        <source>应为 %1 到 %2 的整数。</source>
        <translation>expected a whole number from %1 to %2.</translation>
    </message>
    <message>
        <source>应为 1 或 0。</source>
        <translation>expected 1 or 0.</translation>
    </message>
    <message>
        <source>作业文件“%1”没有 [Job] 一节。</source>
        <translation>The job file &quot;%1&quot; has no [Job] section.</translation>
    </message>
    <message>
        <source>应为 0（并口 STK200/300）、1（USBasp）或 avrdude 的编程器名。</source>
        <translation>expected 0 (parallel STK200/300), 1 (USBasp) or an avrdude programmer id.</translation>
    </message>
    <message>
        <source>要编程哪种芯片？</source>
        <translation>which chip is to be programmed?</translation>
    </message>
    <message>
        <source>器件列表里没有这种芯片。</source>
        <translation>the device list has no such chip.</translation>
    </message>
    <message>
        <source>文件“%1”不存在。</source>
        <translation>the file &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>不是程序提供的编程时钟之一。</source>
        <translation>not one of the programming clocks QELTA offers.</translation>
    </message>
    <message>
        <source>文件里没有这种芯片的熔丝位或加密位。</source>
        <translation>the file has no fuse or lock byte this chip has.</translation>
    </message>
    <message>
        <source>作业文件“%1”什么也不写：请给出 flash、eeprom 或 fuses。</source>
        <translation>The job file &quot;%1&quot; writes nothing: give flash, eeprom or fuses.</translation>
    </message>
    <message>
        <source>%1 要让作业写入它，请在 [Job] 里加上 allow_risky=%2。</source>
        <translation>%1 For the job to write this, add allow_risky=%2 to [Job].</translation>
    </message>
    <message>
        <source>应为 none（一片接一片）或 detect（等芯片放上）。</source>
        <translation>expected none (chip after chip) or detect (wait for a chip).</translation>
    </message>
    <message>
        <source>文件夹“%1”不存在。</source>
        <translation>the folder &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>应为 le、be 或 ascii。</source>
        <translation>expected le, be or ascii.</translation>
    </message>
    <message>
        <source>放不进 %1 个字节。</source>
        <translation>does not fit into %1 bytes.</translation>
    </message>
    <message>
        <source>序列号要写进 FLASH，但 [Job] 没有给出 flash 文件。</source>
        <translation>the serial number goes into FLASH, but [Job] names no flash file.</translation>
    </message>
    <message>
        <source>这个端口已经给了另一条通道。</source>
        <translation>this port belongs to another lane already.</translation>
    </message>
    <message>
        <source>并口编程器的端口应为 LPT1、LPT2 或 LPT3。</source>
        <translation>a parallel-port adapter&apos;s port is LPT1, LPT2 or LPT3.</translation>
    </message>
    <message>
        <source>作业文件“%1”：[Lanes] 里没有通道。</source>
        <translation>Job file &quot;%1&quot;: [Lanes] has no lane.</translation>
    </message>
    <message>
        <source>没有这个端口。</source>
        <translation>there is no such port.</translation>
    </message>
    <message>
        <source>这种芯片没有用户行（user row）。</source>
        <translation>this chip has no user row.</translation>
    </message>
    <message>
        <source>应为 eeprom、flash 或 userrow。</source>
        <translation>should be eeprom, flash or userrow.</translation>
    </message>
    <message>
        <source>串口编程器的端口应为一个串口，例如 /dev/ttyACM0 或 COM3。</source>
        <translation>A serial adapter&apos;s port is a serial port, such as /dev/ttyACM0 or COM3.</translation>
    </message>
    <message>
        <source>没有这个程序，或它不能运行。</source>
        <translation>there is no such program, or it cannot be run.</translation>
    </message>
    <message>
        <source>作业文件“%1”：avrdude“%2”不存在或不能运行：请在 [Job] 里用 avrdude= 指明它，或在程序设置里设置。</source>
        <translation>Job file &quot;%1&quot;: avrdude &quot;%2&quot; does not exist or cannot be run: name it with avrdude= in [Job], or set it in the program&apos;s settings.</translation>
    </message>
    <message>
        <source>文件“%1”写到地址 0x%2，超出了 %3 的 %4（%5 字节）。</source>
        <translation>file &quot;%1&quot; writes up to address 0x%2, beyond the %3&apos;s %4 (%5 bytes).</translation>
    </message>
    <message>
        <source>%1=%2：%3</source>
        <translation>%1=%2: %3</translation>
    </message>
    <message>
        <source>%1 没有 EEPROM，不能写入文件“%2”。</source>
        <translation>%1 has no EEPROM; the file “%2” cannot be written.</translation>
    </message>
    <message>
        <source>QELTA 没有 %1 的熔丝资料，说不出作业要写的字节有什么作用。</source>
        <translation>QELTA has no fuse facts for %1 and cannot tell what the bytes the job writes do.</translation>
    </message>
</context>
<context>
    <name>TProductionLog</name>
    <message>
        <source>生产记录的文件夹“%1”不存在</source>
        <translation>The folder of the production log &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>无法打开生产记录“%1”：它不是普通文件</source>
        <translation>Cannot open the production log &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>无法打开生产记录“%1”：%2</source>
        <translation>Cannot open the production log &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>“%1”不是生产记录：它的第一行不是生产记录的表头</source>
        <translation>&quot;%1&quot; is not a production log: its first line is not the log&apos;s header</translation>
    </message>
    <message>
        <source>无法写入生产记录“%1”：%2</source>
        <translation>Cannot write the production log &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>无法读取生产记录“%1”：%2</source>
        <translation>Cannot read the production log &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>生产记录“%1”末尾有 %2 字节不成完整的行，请检查该文件</source>
        <translation>The production log &quot;%1&quot; ends in %2 bytes that are no whole row; please look at the file</translation>
    </message>
    <message>
        <source>无法截去生产记录“%1”末尾不完整的一行：%2</source>
        <translation>Cannot cut the torn last row off the production log &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>%2 字节中只写入了 %1 字节</source>
        <translation>only %1 of %2 bytes could be written</translation>
    </message>
    <message>
        <source>找不到文件“%1”</source>
        <translation>The file &quot;%1&quot; was not found</translation>
    </message>
    <message>
        <source>无法读取“%1”：它不是普通文件</source>
        <translation>Cannot read &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>无法读取“%1”：%2</source>
        <translation>Cannot read &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件“%1”超过 %2 MiB</source>
        <translation>The file &quot;%1&quot; is larger than %2 MiB</translation>
    </message>
    <message>
        <source>生产记录“%1”超过 %2 MiB，请换一个新的记录文件</source>
        <translation>The production log &quot;%1&quot; is larger than %2 MiB; start a new log file</translation>
    </message>
</context>
<context>
    <name>TProductionWindow</name>
    <message>
        <source>QELTA 批量生产</source>
        <translation>QELTA Production Runs</translation>
    </message>
    <message>
        <source>作业文件：</source>
        <translation>Job file:</translation>
    </message>
    <message>
        <source>打开(&amp;O)…</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <source>片数（0 为不限）：</source>
        <translation>Chips (0: no limit):</translation>
    </message>
    <message>
        <source>开始(&amp;T)</source>
        <translation>S&amp;tart</translation>
    </message>
    <message>
        <source>停止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>打开作业文件</source>
        <translation>Open a job file</translation>
    </message>
    <message>
        <source>作业文件 (*.ini);;所有文件 (*)</source>
        <translation>Job files (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>芯片 %1</source>
        <translation>Chip %1</translation>
    </message>
    <message>
        <source>编程器 %1</source>
        <translation>Adapter %1</translation>
    </message>
    <message>
        <source>熔丝 %1</source>
        <translation>Fuses %1</translation>
    </message>
    <message>
        <source>序列号写入 %1 0x%2，从 %3 起</source>
        <translation>Serial number in %1 at 0x%2, from %3</translation>
    </message>
    <message>
        <source>等芯片放上再编程</source>
        <translation>waits for each chip</translation>
    </message>
    <message>
        <source>一片接一片</source>
        <translation>chip after chip</translation>
    </message>
    <message>
        <source>通道 %1 · %2</source>
        <translation>Lane %1 · %2</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>通过 %1 · 失败 %2</source>
        <translation>Passed %1 · Failed %2</translation>
    </message>
    <message>
        <source>编程中</source>
        <translation>Programming</translation>
    </message>
    <message>
        <source>放上芯片</source>
        <translation>Insert chip</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>合计 %1 片 · 通过 %2 · 失败 %3 · 良率 %4 · 每小时 %5 片</source>
        <translation>%1 chips · %2 passed · %3 failed · yield %4 · %5 chips per hour</translation>
    </message>
    <message>
        <source>序列号 %1 在上次中断时已交给一片芯片，不再使用。</source>
        <translation>Serial %1 was in a chip when the last batch was cut off; it is not used again.</translation>
    </message>
    <message>
        <source>立即停止(&amp;S)</source>
        <translation>&amp;Stop now</translation>
    </message>
    <message>
        <source>取下芯片</source>
        <translation>Remove chip</translation>
    </message>
    <message>
        <source>通道 %1：%2</source>
        <translation>Lane %1: %2</translation>
    </message>
    <message>
        <source>用户行</source>
        <translation>the user row</translation>
    </message>
</context>
<context>
    <name>TRunCheck</name>
    <message>
        <source>%1 不是完好的 Intel HEX 文件，没有开始编程：%2</source>
        <translation>%1 is not a sound Intel HEX file; programming was not started: %2</translation>
    </message>
    <message>
        <source>%1 写到地址 0x%2，要 %3 字节，而 %4 的 %5 只有 %6 字节：没有开始编程。请选择为 %4 编译的文件。</source>
        <translation>%1 reaches address 0x%2 and needs %3 bytes, but the %4&apos;s %5 has only %6 bytes: programming was not started. Please choose a file built for the %4.</translation>
    </message>
    <message>
        <source>%1 通过芯片里的引导程序（bootloader）编程，引导程序不能读写熔丝位和加密位。要读写它们，请用 ISP 编程器（例如 USBasp 或 Arduino as ISP）接到板上的 ICSP 插座。</source>
        <translation>%1 programs through the bootloader in the chip, and a bootloader cannot read or write the fuse and lock bytes. To read or write them, connect an ISP programmer (such as a USBasp or an Arduino as ISP) to the board&apos;s ICSP header.</translation>
    </message>
    <message>
        <source>%1 通过芯片里的引导程序（bootloader）编程，引导程序不能读写熔丝位和加密位：请取消勾选“编程熔丝位”和“编程加密位”再试。</source>
        <translation>%1 programs through the bootloader in the chip, and a bootloader cannot read or write the fuse and lock bytes: please untick &quot;Program fuses&quot; and &quot;Program lock bits&quot; and try again.</translation>
    </message>
    <message>
        <source>%1 不是完好的 ELF 文件，没有开始编程：%2</source>
        <translation>%1 is not a sound ELF file; programming was not started: %2</translation>
    </message>
</context>
<context>
    <name>TRunFollowUp</name>
    <message>
        <source>芯片没有应答。芯片的时钟很慢时（例如 128 kHz 振荡器或 CKDIV8），编程时钟必须更慢才能连上它。

要把编程时钟改为 -B %1（%2）再试一次吗？</source>
        <translation>The chip does not answer. When the chip&apos;s clock is slow (the 128 kHz oscillator, or CKDIV8), only a slower programming clock reaches it.

Change the programming clock to -B %1 (%2) and try again?</translation>
    </message>
    <message>
        <source>编程器上的芯片是 %1。

要在器件列表中选中 %1 吗？</source>
        <translation>The chip on the adapter is %1.

Select %1 in the device list?</translation>
    </message>
    <message>
        <source>编程器上的芯片不是所选的器件。

要读取芯片签名，并在器件列表中选中对应的器件吗？</source>
        <translation>The chip on the adapter is not the selected device.

Read the chip&apos;s signature and select its device in the device list?</translation>
    </message>
    <message>
        <source>芯片已加密（锁定）。整片擦除可以解锁它，但会擦掉全部内容，包括闪存和 EEPROM；用户行（user row）保留。

要整片擦除吗？</source>
        <translation>The chip is locked. A chip erase unlocks it, but erases everything, flash and EEPROM included; the user row is kept.

Erase the chip?</translation>
    </message>
</context>
<context>
    <name>TSerialPool</name>
    <message>
        <source>序列号的步长不能为 0</source>
        <translation>The serial number step cannot be 0</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”正由另一个程序使用</source>
        <translation>The serial number state file &quot;%1&quot; is in use by another program</translation>
    </message>
    <message>
        <source>无法读取序列号状态文件“%1”：它不是普通文件</source>
        <translation>Cannot read the serial number state file &quot;%1&quot;: it is not a regular file</translation>
    </message>
    <message>
        <source>无法读取序列号状态文件“%1”：%2</source>
        <translation>Cannot read the serial number state file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”太大，不像是状态文件</source>
        <translation>The serial number state file &quot;%1&quot; is too large to be a state file</translation>
    </message>
    <message>
        <source>序列号 %1 不在待定列表中</source>
        <translation>The serial number %1 is not pending</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”第 %2 行：%3</source>
        <translation>Serial number state file &quot;%1&quot;, line %2: %3</translation>
    </message>
    <message>
        <source>不是“名称=值”的形式</source>
        <translation>not of the form &quot;name=value&quot;</translation>
    </message>
    <message>
        <source>未知的名称“%1”</source>
        <translation>unknown name &quot;%1&quot;</translation>
    </message>
    <message>
        <source>“%1”出现了两次</source>
        <translation>&quot;%1&quot; appears twice</translation>
    </message>
    <message>
        <source>“%1”不是有效的序列号</source>
        <translation>&quot;%1&quot; is not a valid serial number</translation>
    </message>
    <message>
        <source>号码 %1 在第 %2 行已经出现过</source>
        <translation>the number %1 appeared on line %2 already</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”缺少“next=”一行</source>
        <translation>The serial number state file &quot;%1&quot; lacks its &quot;next=&quot; line</translation>
    </message>
    <message>
        <source>号码 %1 不小于 next（%2），不可能已经发出</source>
        <translation>the number %1 is not below next (%2), so it cannot have been handed out</translation>
    </message>
    <message>
        <source># QELTA 的序列号状态：next 是从未发出的最小号码；free 是芯片失败后收回、将再发出的号码；pending 是正在编程的芯片的号码；skipped 是运行中断时仍待定、永不再用的号码。生产进行中请勿修改。</source>
        <translation># QELTA serial number state: next is the lowest number never handed out; free holds numbers back from failed chips, handed out again; pending the numbers of chips being programmed; skipped the numbers pending when a batch was cut off, never used again. Do not change it during a batch.</translation>
    </message>
    <message>
        <source>无法写入序列号状态文件“%1”：%2</source>
        <translation>Cannot write the serial number state file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>无法锁定序列号状态文件“%1”：%2</source>
        <translation>Cannot lock the serial number state file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”的 next=%2 小于作业的 start=%3：状态文件似乎被改回去了，已交给芯片的号码可能再次发出。若要从 start 开始，请把 next 改为 %3 或更大；若要换一段新号码，请用新的状态文件。</source>
        <translation>The serial number state file &quot;%1&quot; has next=%2, below the job&apos;s start=%3: the state file seems to have been set back, and numbers already given to chips could be handed out again. To begin at start, set next to %3 or higher; for a new range of numbers, use a new state file.</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”把号码 %2 列为 free，但生产记录里它的芯片已经通过：请从 free 里删去 %2 再继续。</source>
        <translation>The serial number state file &quot;%1&quot; lists number %2 as free, but the production log shows its chip as passed: remove %2 from free to go on.</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”的 next=%2，但生产记录里号码 %3 已经写进过芯片：这像是恢复了一份旧的状态文件，用它会把已在芯片里的号码再发一次。请把 next 改为 %4 或更大再继续。</source>
        <translation>The serial number state file &quot;%1&quot; has next=%2, but the production log shows number %3 already went into a chip: this looks like a restored older copy of the state file, which would hand out numbers that are already in chips. Set next to %4 or higher, then go on.</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”把号码 %2 列为 free，但生产记录里它在一次中断的运行中已在一片芯片上：请把 %2 从 free 移到 skipped 再继续。</source>
        <translation>The serial number state file &quot;%1&quot; lists number %2 as free, but the production log shows it was on a chip when a run was cut off: move %2 from free to skipped, then go on.</translation>
    </message>
    <message>
        <source>序列号状态文件“%1”有 %2 个名称（硬链接）：两个作业会经由不同的名称发出同样的号码。请删去其余的名称，只留一个（要在别处用同一个状态文件，请用符号链接）。</source>
        <translation>The serial number state file &quot;%1&quot; has %2 names (hard links): two jobs could hand out the same numbers through different names. Remove the other names and keep one (to use one state file from elsewhere, use a symbolic link).</translation>
    </message>
</context>
<context>
    <name>TSession</name>
    <message>
        <source>（不指定）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>上次使用的串口 %1 现在不存在：请插上编程器，或者在端口列表中另选一个串口。</source>
        <translation>The serial port used last time, %1, is not there now: plug the programmer in, or choose another serial port in the port list.</translation>
    </message>
    <message>
        <source>“%1”的熔丝位和加密位：</source>
        <translation>The fuse and lock bytes of &quot;%1&quot;:</translation>
    </message>
    <message>
        <source>请先选择芯片：整片芯片的映像按芯片读写。</source>
        <translation>Choose the chip first: a whole-chip image is read and written for one chip.</translation>
    </message>
    <message>
        <source>程序没有 %1 的存储器资料，不能读写它的整片映像。</source>
        <translation>The program has no memory facts for %1, so it cannot read or write its whole-chip image.</translation>
    </message>
    <message>
        <source>无法保存芯片映像“%1”：%2</source>
        <translation>Cannot save the chip image &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>整片芯片已保存到“%1”：%2</source>
        <translation>The whole chip was saved to &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>QELTA 没有 %1 的熔丝资料，说不出这些字节的作用；写错一个字节，芯片可能再也连不上。</source>
        <translation>QELTA has no facts for the fuses of %1 and cannot tell what these bytes do; one wrong byte can leave the chip unreachable for good.</translation>
    </message>
    <message>
        <source>%1（%2）：芯片上是 %3，要写入 %4。</source>
        <translation>%1 (%2): the chip holds %3, %4 is to be written.</translation>
    </message>
    <message>
        <source>%1 没有要写入的字节：QELTA 只写读出之后改过的字节，请先读出芯片。</source>
        <translation>Nothing to write to %1: QELTA writes only the bytes changed since they were read from the chip. Read the chip first.</translation>
    </message>
</context>
<context>
    <name>TSetupSettings</name>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>config.ini 中的芯片 part=%1 本程序不认识，现在用 %2；不另选芯片的话，退出时 config.ini 仍保留 part=%1。</source>
        <translation>This program does not know the chip part=%1 in config.ini and uses %2 for now; unless you choose another chip, config.ini keeps part=%1 at exit.</translation>
    </message>
    <message>
        <source>config.ini 中的编程器 adapter=%1 本程序不认识，现在用 %2；不另选编程器的话，退出时 config.ini 仍保留 adapter=%1。</source>
        <translation>This program does not know the programmer adapter=%1 in config.ini and uses %2 for now; unless you choose another programmer, config.ini keeps adapter=%1 at exit.</translation>
    </message>
</context>
</TS>
