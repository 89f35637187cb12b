<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.9" tiledversion="1.9.0" name="terrain" tilewidth="16" tileheight="16" spacing="2" margin="1" tilecount="8" columns="4">
 <properties>
  <property name="author" value="fixtures"/>
 </properties>
 <image source="../tiles.png" width="72" height="36"/>
  <tile id="0" class="wall">
   <properties>
    <property name="isBrick" type="bool" value="true"/>
    <property name="hp" type="int" value="4"/>
    <property name="label" value="brick"/>
   </properties>
  </tile>
  <tile id="2">
   <properties>
    <property name="isSteel" type="bool" value="true"/>
    <property name="speed" type="float" value="0.5"/>
    <property name="tint" type="color" value="#ff336699"/>
   </properties>
  </tile>
  <tile id="4">
   <properties>
    <property name="isBoss" type="bool" value="false"/>
    <property name="note">two
lines</property>
   </properties>
  </tile>
</tileset>
