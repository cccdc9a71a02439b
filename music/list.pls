[playlist]
File1=a.ogg
Title1=A
file2=Z:\work\wt\saver\music\b.mp3
File3=missing.ogg
NumberOfEntries=3
