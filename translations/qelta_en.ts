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
